// Builder of a train controller's stream form and of a player's wagon's own fields after it,
// byte by byte from their field tables.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct TrainControllerForm {
  std::vector<u8> owner = NullReference();
  u32 ownerIsPassive = 1;
  std::vector<u8> linkNW = NullReference();
  std::vector<u8> linkSE = NullReference();
  // anchor to end, route mode, parameter, target x, y, return x, y, state, speed, heading,
  // timer, end cell x, y, in tunnel
  i32 words[14] = {0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, 0};
  std::vector<u8> runningEffect = NullReference();
  u32 lastSignalTick = 0;
};
std::vector<u8> BuildTrainControllerData(const TrainControllerForm& form);

// The four words of a player's wagon after its controller.
std::vector<u8> BuildTrainTailData(i32 deferredX, i32 deferredY, u32 exitCrew, u32 exitOne);

}  // namespace testing_support
