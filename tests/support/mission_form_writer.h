// Builders of the mission objects' stream forms after the map-object part, byte by byte from
// their field tables, for expected-bytes tests; they share no code with the engine's writers.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct MineForm {
  std::vector<u8> layingPlayer = NullReference();
  u32 checkCountdown = 6;
  u16 previousVisibleMask = 0;
};
std::vector<u8> BuildMineData(const MineForm& mine);

}  // namespace testing_support
