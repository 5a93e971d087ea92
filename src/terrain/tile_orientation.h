// The texture coordinates of a cell's four corners on its tile image for each of the eight
// orientations a cell attribute gives (bits 9-11), and the fixed-function path's chunk size.
#pragma once

#include "platform/types.h"

inline constexpr float kTileLow = 1.0f / 64.0f;    // never 0 or 1: neighbouring tiles do not bleed in
inline constexpr float kTileHigh = 63.0f / 64.0f;
inline constexpr u32 kTileOrientations = 8;

// Per orientation: u and v of corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
extern const float TileOrientationTable[kTileOrientations][8];

extern u32 ChunkWidth;   // cells
extern u32 ChunkHeight;

inline u32 TileOrientationOf(u32 cellAttribute) { return cellAttribute >> 9 & 7; }
