// The part of a commandable object's stream form that follows its owned-object part, written
// by hand from the field table, for an object whose references are all null: script instance
// presence, state, current order, the eight command words, command target, wait counter and
// the script text as a count of UTF-16 characters followed by the characters.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct CommandableFields {
  u32 state = 0;
  u16 command = 0;
  u16 targetX = 0;
  u16 targetY = 0;
  u16 targetLevel = 0;
  u16 words[3] = {};
  u16 argument = 0;
  u32 waitCounter = 0;
  std::u16string scriptText;
};

inline std::vector<u8> CommandableTailBytes(const CommandableFields& unit) {
  std::vector<u8> out;
  PutU32(out, 0);  // no script instance
  PutU32(out, unit.state);
  PutU32(out, 0);  // no current order
  for (u16 word : {unit.command, unit.targetX, unit.targetY, unit.targetLevel, unit.words[0],
                   unit.words[1], unit.words[2], unit.argument}) {
    PutU16(out, word);
  }
  PutU32(out, 0);  // no command target
  PutU32(out, unit.waitCounter);
  PutU32(out, u32(unit.scriptText.size()));
  for (char16_t c : unit.scriptText) PutU16(out, u16(c));
  return out;
}

}  // namespace testing_support
