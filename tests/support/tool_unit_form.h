// The tool unit's stream form: the unit's own form, the tool and the target as object
// references, then its work fields. Laid out from its field table; it shares no code with the
// engine.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct ToolUnitForm {
  std::vector<u8> unit;  // the unit's stream form
  std::vector<u8> tool = NullReference();
  std::vector<u8> workTarget = NullReference();
  u8 workEngaged = 0;
  i32 workCountdown = 0;  // four bytes on the wire
  u16 targetCell[3] = {};
  u8 aimDirection = 0;
  u32 reaimNeeded = 0;
};

inline std::vector<u8> BuildToolUnitData(const ToolUnitForm& form) {
  std::vector<u8> out = form.unit;
  PutBytes(out, form.tool);
  PutBytes(out, form.workTarget);
  out.push_back(form.workEngaged);
  PutU32(out, u32(form.workCountdown));
  for (u16 word : form.targetCell) PutU16(out, word);
  out.push_back(form.aimDirection);
  PutU32(out, form.reaimNeeded);
  return out;
}

}  // namespace testing_support
