// The level viewer's ground colours: a base colour per tile and for water, lit by the scene
// light's ambient and its sun on a surface normal.
#pragma once

#include "platform/types.h"

namespace level_view {

inline constexpr float kWaterColour[3] = {0.15f, 0.30f, 0.55f};
// One of the four tile colours, by the low bits of the cell's tile byte.
const float* TileBaseColour(u32 tile);
// base x (ambient + diffuse x the sun on normal), opaque 0xAARRGGBB; normal need not be unit
// length, and one pointing down is turned up.
u32 ShadedColour(const float base[3], const float normal[3]);

}  // namespace level_view
