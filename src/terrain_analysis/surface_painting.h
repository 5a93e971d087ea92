// Painting one surface corner so that every cell around it keeps a terrain tile, and the
// re-tiling of one uniform cell; both draw from the editor's random state.
#pragma once

#include "platform/types.h"
#include "gamedata/cell_maps.h"

inline constexpr i32 kMaxTileVariants = 512;
inline constexpr i32 kPaintLookupLimit = 121;
inline constexpr u8 kSurfaceTrashBit = 0x08;
inline constexpr u8 kSurfaceDiagonalBit = 0x80;
inline constexpr u32 kTileDiagonalBit = 0x8000;

// The editor's layer switches: corners of kind k are never painted over while switch k is 0.
struct CSurfaceLayerSwitches {
  u8 on[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};
extern CSurfaceLayerSwitches surfaceLayerSwitches;

// Variant index of a 15-bit draw among n variants; 0 for a draw of 0 and for n = 0.
i32 PickTileVariant(u32 draw, i32 n);

// kind 0..7 paints corner (x, y); -1 re-tiles cell (x, y) with (trash 1) or without trash
// tiles. Answers 1 when done, also when nothing needed to change; 0 when refused or
// unsolvable, and then no map has changed. Corners outside the level count as kind 3 and are
// never written, nor are cells that stick out of it, except the one cell a re-tiling names.
// lookups (optional) receives the tile lookups made.
i32 PaintSurfaceCorner(CLevelMaps& level, i32 kind, i32 trash, i32 x, i32 y, i32* lookups = nullptr);
