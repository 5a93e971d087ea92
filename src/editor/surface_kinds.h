// The surface kind of a corner (bits 0..2 of its surface byte) as the editor's painting tools
// read and write it: the other bits (trash, diagonal) stay as they are.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

inline constexpr u8 kSurfaceKindMask = 7;

inline u8 SurfaceKindAt(i32 x, i32 y) { return cellMaps.surface[CellIndex(x, y)] & kSurfaceKindMask; }
// Through the current world, which keeps the mini-map and the tiles' inputs in step.
inline void SetSurfaceKind(i32 x, i32 y, u8 kind) {
  currentWorld->SetCellSurface(u8((cellMaps.surface[CellIndex(x, y)] & ~kSurfaceKindMask) | kind), x, y);
}
