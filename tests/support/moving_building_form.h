// The mobile building unit's stream form: the unit's own form, then the building it keeps as
// an object reference. Laid out from its field table; it shares no code with the engine.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct MovingBuildingForm {
  std::vector<u8> unit;  // the unit's stream form
  std::vector<u8> building = NullReference();
};

inline std::vector<u8> BuildMovingBuildingData(const MovingBuildingForm& form) {
  std::vector<u8> out = form.unit;
  PutBytes(out, form.building);
  return out;
}

}  // namespace testing_support
