// Builder of the AI group's stream form from its field table, byte by byte; it shares no code
// with the engine's writer.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct AIGroupMemberForm {
  std::vector<u8> unit;  // object reference
  i16 offset[3] = {};
};

struct AIGroupForm {
  ObjectBaseForm base;
  std::vector<AIGroupMemberForm> members;
  u32 destination[3] = {};  // x, y, layer
  u16 position[3] = {};
  u32 spare[7] = {};
  std::vector<u8> target = NullReference();
  u32 tickCounter = 0, mode = 0, spareValue = 0, flags = 0;
  u32 noTargetCounter = 0, stuckCounter = 0, evasionCounter = 0;
  std::vector<u8> ai = NullReference();
};
// Without the token and class id the archive stream writes before it.
std::vector<u8> BuildAIGroupData(const AIGroupForm& group);

}  // namespace testing_support
