// The demo interface's pictures: a 640 x 480 scene cut into 256 x 256 tiles with 2-texel
// gutters (each tile shows 252 texels of the scene and repeats its neighbours' edge texels
// around them), and a meter strip whose ticks show how much of it a picture fill crops.
#pragma once

#include <vector>

#include "platform/types.h"

namespace demo_data {

inline constexpr u32 kPictureTile = 256;
inline constexpr u32 kPictureGutter = 2;

inline constexpr u32 kNoTint = 0xFFFFFFFF;
// columns x rows images of the scene, row by row, as one texture file; by day, or at dusk with
// the sun setting red; a tint (0xRRGGBB) other than kNoTint colours the scene two fifths of the
// way towards it.
std::vector<u8> SceneTilesFile(u32 columns, u32 rows, bool dusk = false, u32 tint = kNoTint);
// One width x height image: a gradient from one 0xRRGGBB colour to another with a dark tick
// every 8 texels.
std::vector<u8> MeterFile(u32 width, u32 height, u32 from, u32 to);

}  // namespace demo_data
