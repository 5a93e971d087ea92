// A small terrain set built in code and helpers that reset the global maps to a flat level.
#pragma once

#include <cstring>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/tile_transitions.h"
#include "support/map_hash.h"
#include "data_writers/terrain_tile_keys.h"
#include "terrain_analysis/surface_painting.h"

namespace terrain_fixture {

// Tiles exist for every pattern with at most one kind besides 3; uniform patterns have two
// variants, and uniform kind 0 one trash variant. Nothing mixes two kinds other than 3.
inline void BuildTerrainSet() { testing_support::InstallTileTransitions(testing_support::TerrainTileKeys(3, 1u << 0)); }

inline void ResetMaps(u16 altitude = 2000, u8 surface = 3) {
  std::memset(static_cast<void*>(&cellMaps), 0, sizeof cellMaps);
  for (u16& a : cellMaps.altitude) a = altitude;
  for (u8& s : cellMaps.surface) s = surface;
  for (u8& t : cellMaps.tile) t = kTileNone;
  surfaceLayerSwitches = CSurfaceLayerSwitches();
  randomBank[kRandomEditor] = 12345;
}

inline void Corners(i32 x, i32 y, u16 c0, u16 c1, u16 c2, u16 c3) {
  cellMaps.altitude[CellIndex(x, y)] = c0;
  cellMaps.altitude[CellIndex(x + 1, y)] = c1;
  cellMaps.altitude[CellIndex(x + 1, y + 1)] = c2;
  cellMaps.altitude[CellIndex(x, y + 1)] = c3;
}

inline u32 KindAt(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)] & 15; }

// The cell's tile is one of the variants of its corner pattern.
inline bool HasValidTile(i32 x, i32 y) {
  const u8 k[4] = {u8(cellMaps.surface[CellIndex(x, y)] & 7), u8(cellMaps.surface[CellIndex(x + 1, y)] & 7),
                   u8(cellMaps.surface[CellIndex(x + 1, y + 1)] & 7), u8(cellMaps.surface[CellIndex(x, y + 1)] & 7)};
  u16 variants[kMaxTileVariants];
  const i32 n = GetTerrainTileVariants(k, 0, variants, kMaxTileVariants, 0);
  const u32 tile = cellMaps.tileChoice[CellIndex(x, y)] & 0x7FFF;
  const bool uniform = k[0] == k[1] && k[1] == k[2] && k[2] == k[3];
  for (i32 i = 0; i < n; ++i)
    if ((uniform ? (variants[i] & 0x1FF) == (tile & 0x1FF) : variants[i] == tile)) return true;
  return false;
}

using testing_support::HashBytes;

}  // namespace terrain_fixture
