// The mini-map's textures of the demo: "Interface\Legend.tex" (128 x 8: the altitude ramps, the
// amounts, the cell kinds, water and surfaces, the background at 18 and the frame at 115 of
// the last row), "Interface\SideCols.tex" (4 x 32: four shades of each side colour) and
// "Interface\MapSign.tex" (two images of 2 x 2 frames of a blinking flag, hot spot at the
// flag's foot, frame time 2, back and forth).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

struct DemoMiniMapTexture {
  std::string name;
  std::vector<u8> file;
};

std::vector<DemoMiniMapTexture> BuildMiniMapTextures();

}  // namespace demo_data
