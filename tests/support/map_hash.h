// One number for what objects write into the cell maps of a rectangle: ground kinds, markers
// and crossings (the cell words), standing heights, elevation steps and the track and edge
// bits, so that two ways of building the same level can be compared at a glance.
#pragma once

#include <cstddef>

#include "gamedata/cell_maps.h"
#include "platform/types.h"

namespace testing_support {

// FNV-1a over the bytes, continuing from hash.
inline u64 HashBytes(const void* data, std::size_t size, u64 hash = 1469598103934665603ull) {
  const u8* bytes = static_cast<const u8*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

inline u64 HashObjectMarks(const CCellRect& area) {
  const CCellRect r = ClampToMap(area);
  u64 hash = HashBytes(nullptr, 0);
  for (i32 y = r.y0; y < r.y1; ++y) {
    const i32 row = CellIndex(r.x0, y);
    const std::size_t cells = std::size_t(r.x1 - r.x0);
    hash = HashBytes(&cellMaps.cellWords[row], sizeof(u32) * cells, hash);
    hash = HashBytes(&cellMaps.floor[0][row], sizeof(u16) * cells, hash);
    hash = HashBytes(&cellMaps.floor[1][row], sizeof(u16) * cells, hash);
    hash = HashBytes(&cellMaps.cellFlags[row], cells, hash);
    for (i32 x = r.x0; x < r.x1; ++x) {
      const u8 step = u8(GetElevationStep(x, y));
      hash = HashBytes(&step, 1, hash);
    }
  }
  return hash;
}

}  // namespace testing_support
