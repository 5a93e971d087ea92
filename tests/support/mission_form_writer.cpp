// The mission objects' stream forms after the map object, laid out from their field tables.
#include "support/mission_form_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildMineData(const MineForm& mine) {
  std::vector<u8> out = mine.layingPlayer;
  PutU32(out, mine.checkCountdown);
  PutU16(out, mine.previousVisibleMask);
  return out;
}

}  // namespace testing_support
