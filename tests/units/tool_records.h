// The tool record the tool unit tests share: its abilities, a repair of 10 every 3 ticks and
// short animation frames.
#pragma once

#include "support/par_records.h"
#include "units/tool_animation.h"
#include "units/tool_unit.h"

namespace testing_support {

inline ParRecord ToolRecord(const char* name, u32 abilities) {
  ParRecord record = ObjectRecord(name, kClassTool, 33);
  SetNameField(record, 4, "Small");
  record.fields[kToolValueAbilities] = Num(abilities);
  record.fields[kToolValueRepairAmount] = Num(10);
  record.fields[kToolValueWorkInterval] = Num(3);
  const i32 frames[6] = {0, 2, 0, 3, 3, 0};
  for (i32 i = 0; i < 6; ++i) record.fields[kToolValueFrames + i] = Num(u32(frames[i]));
  return record;
}

}  // namespace testing_support
