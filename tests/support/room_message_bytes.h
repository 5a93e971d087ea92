// The room's slot-set and ready messages written from their field tables, independently of the
// room's own writers: the u32 header (kind 16, the sub-kind in the high 16 bits), then the
// fields little-endian and packed.
#pragma once

#include <initializer_list>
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

// u32 header 0x00030010, u32 seed, then u32 state[15], u32 player[15], u32 race[15] with the
// eight slots first and entries 8 to 14 zero: 188 bytes.
struct GameStartFields {
  u32 seed = 0;
  u32 state[8] = {};
  u32 player[8] = {};
  u32 race[8] = {};
};

inline std::vector<u8> GameStartBytes(const GameStartFields& f) {
  std::vector<u8> out;
  PutU32(out, 0x00030010);
  PutU32(out, f.seed);
  for (const u32* field : {f.state, f.player, f.race}) {
    for (int i = 0; i < 8; ++i) PutU32(out, field[i]);
    for (int i = 8; i < 15; ++i) PutU32(out, 0);
  }
  return out;
}

}  // namespace testing_support
