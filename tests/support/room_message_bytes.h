// The room's slot-set and ready messages written from their field tables, independently of the
// room's own writers: the u32 header (kind 16, the sub-kind in the high 16 bits), then the
// fields little-endian and packed.
#pragma once

#include <zlib.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "data_writers/le_bytes.h"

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

// u32 header 0x00040010, 16-byte game type, 16-byte map, 6 option bytes, u8 state[15],
// u32 player[15], u8 race[15] (the eight slots first, the rest zero), u8 random positions,
// u16 ready mask: 135 bytes.
struct RoomSnapshotFields {
  u8 gameType[16] = {};
  u8 map[16] = {};
  u8 options[6] = {};
  u8 state[8] = {};
  u32 player[8] = {};
  u8 race[8] = {};
  u8 randomPositions = 0;
  u16 readyMask = 0;
};

inline std::vector<u8> RoomSnapshotBytes(const RoomSnapshotFields& f) {
  std::vector<u8> out;
  PutU32(out, 0x00040010);
  out.insert(out.end(), f.gameType, f.gameType + 16);
  out.insert(out.end(), f.map, f.map + 16);
  out.insert(out.end(), f.options, f.options + 6);
  out.insert(out.end(), f.state, f.state + 8);
  out.resize(out.size() + 7, 0);
  for (u32 p : f.player) PutU32(out, p);
  for (int i = 8; i < 15; ++i) PutU32(out, 0);
  out.insert(out.end(), f.race, f.race + 8);
  out.resize(out.size() + 7, 0);
  out.push_back(f.randomPositions);
  PutU16(out, f.readyMask);
  return out;
}

// u32 header 0x00060010, u32 length L, 8 zero bytes, then L bytes: one zlib stream at level 6
// of the id list's array form (u32 count, u32 grow-by 0, 16 bytes per id).
inline std::vector<u8> HelloListBytes(const std::vector<std::array<u8, 16>>& ids) {
  std::vector<u8> list;
  PutU32(list, u32(ids.size()));
  PutU32(list, 0);
  for (const std::array<u8, 16>& id : ids) list.insert(list.end(), id.begin(), id.end());
  return list;
}

inline std::vector<u8> HelloBytes(const std::vector<u8>& list) {
  uLongf packedSize = compressBound(uLong(list.size()));
  std::vector<u8> packed(packedSize);
  if (compress2(packed.data(), &packedSize, list.data(), uLong(list.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);
  std::vector<u8> out;
  PutU32(out, 0x00060010);
  PutU32(out, u32(packed.size()));
  PutU32(out, 0);
  PutU32(out, 0);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace testing_support
