// The stream form of a mission's goal list, written field by field: count, grow-by, then per
// goal its text (u32 length, UTF-16 units), state and enabled value.
#pragma once

#include <string>
#include <vector>

#include "support/le_bytes.h"

namespace testing_support {

struct GoalFields {
  std::u16string text;
  u32 state = 0;
  u32 enabled = 0;
};

inline std::vector<u8> GoalListBytes(u32 growBy, const std::vector<GoalFields>& goals) {
  std::vector<u8> out;
  PutU32(out, u32(goals.size()));
  PutU32(out, growBy);
  for (const GoalFields& goal : goals) {
    PutU32(out, u32(goal.text.size()));
    for (char16_t unit : goal.text) PutU16(out, u16(unit));
    PutU32(out, goal.state);
    PutU32(out, goal.enabled);
  }
  return out;
}

}  // namespace testing_support
