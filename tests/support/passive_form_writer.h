// The passive's stream form from its field table: the map object, then the side byte and the
// last damage tick.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct PassiveForm {
  MapObjectForm mapObject;
  i8 side = -1;
  u32 lastDamageTick = 0;
};
std::vector<u8> BuildPassiveData(const PassiveForm& passive);

}  // namespace testing_support
