// The level's colour map: one texel per cell, the ground's tile colour lit by a fixed sun, or
// the water colour where all four corners lie under water; and the per-cell slope factors
// that the lighting needs, kept up to date by rectangle as the heights change.
//
// Invariants: the slope factor map lives for the process, all 0 until first computed; a
// colour map is only built once the level's tile and water textures are loaded; every read
// and write stays on the map and inside the level's rectangle.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "render/texture_cache.h"

class CLevelMaps;
struct CCellRect;

inline constexpr i32 kColourMapSide = 256;

// 1 / sqrt(dx^2 + dy^2 + 65536) per cell, index y x 256 + x: the length factor of the ground's
// unnormalised normal (-dx, -dy, 256) from central height differences.
extern float SlopeFactors[256 * 256];

// The texels of the cells x0 <= x < x1, y0 <= y < y1 (cut to the level's rectangle), row y - T,
// column x - L of a 256-texel-wide ARGB picture. False, writing nothing, while the level's
// tile or water texture is missing.
bool FillColourMap(const CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, u32* texels);

namespace colour_map {
// Shade of a dry cell from its slope factor and the heights around it, 0..1.
float CellShade(const CLevelMaps& level, i32 x, i32 y);
}  // namespace colour_map
