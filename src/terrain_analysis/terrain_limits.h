// The terrain tolerances of the level model under the names the analysis uses, and corner
// reads that stay on the 256 x 256 maps.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/types.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level_console.h"

inline constexpr i32 kRoughCellLimit = 93;

// The console variables in their registration order.
inline i32 EdgeSlopeTolerance() { return terrainStepLimit1; }
inline i32 DiagonalSlopeTolerance() { return terrainStepLimit2; }
inline i32 CellTwistLimit() { return terrainStepLimit3; }
inline i32 SteepCellLimit() { return terrainLimit4; }
inline i32 DeepWaterDepth() { return terrainGeneratorParameter; }

// The last row and column of corners of a level at the map's edge have no entry of their own;
// they read the nearest one.
inline i32 CornerAltitude(i32 x, i32 y) {
  return cellMaps.altitude[CellIndex(std::clamp(x, 0, kMapSize - 1), std::clamp(y, 0, kMapSize - 1))];
}
inline i32 CornerWaterLevel(i32 x, i32 y) {
  return cellMaps.heightLayer[CellIndex(std::clamp(x, 0, kMapSize - 1), std::clamp(y, 0, kMapSize - 1))] &
         kHeightMask;
}
inline u8 CornerSurface(i32 x, i32 y) {
  return cellMaps.surface[CellIndex(std::clamp(x, 0, kMapSize - 1), std::clamp(y, 0, kMapSize - 1))];
}

// Pattern bit i set when corner i lies at least as near the low end as the high end; the
// pattern chooses the cell's diagonal.
inline u32 CornerNearnessPattern(const i32 c[4], i32 lo, i32 hi) {
  u32 pattern = 0;
  for (u32 i = 0; i < 4; ++i)
    if (std::abs(c[i] - lo) <= std::abs(c[i] - hi)) pattern |= 1u << i;
  return pattern;
}
