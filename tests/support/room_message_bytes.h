// The room's slot-set and ready messages written from their field tables, independently of the
// room's own writers: the u32 header (kind 16, the sub-kind in the high 16 bits), then the
// fields little-endian and packed.
#pragma once

#include <vector>

#include "support/le_bytes.h"

namespace testing_support {

// u32 header 0x00010010, u8 slot, u8 race, u32 state, u32 player: 14 bytes.
inline std::vector<u8> SlotSetBytes(u8 slot, u8 race, u32 state, u32 player) {
  std::vector<u8> out;
  PutU32(out, 0x00010010);
  out.push_back(slot);
  out.push_back(race);
  PutU32(out, state);
  PutU32(out, player);
  return out;
}

// u32 header 0x00080010, u32 peer id, u32 ready state: 12 bytes.
inline std::vector<u8> ReadyBytes(u32 playerId, u32 ready) {
  std::vector<u8> out;
  PutU32(out, 0x00080010);
  PutU32(out, playerId);
  PutU32(out, ready);
  return out;
}

}  // namespace testing_support
