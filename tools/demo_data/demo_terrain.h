// The demo's terrain set from data/demo/terrain.txt: the tile-transition table that
// "Terrains\Teren1.dat" lists and its tiles "Terrains\Teren1.tex", one frame per tile whose
// corners show the colours of the pattern's corner kinds.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

inline constexpr u32 kSurfaceKinds = 8;
inline constexpr u32 kTileFrameEdge = 32;

struct DemoTerrain {
  u32 kindColours[kSurfaceKinds] = {};  // 0xRRGGBB
  u32 trashColour = 0;
  u32 between = 3;  // the kind that lies between any two others
  std::vector<u16> tileKeys;  // tile n paints the corner pattern tileKeys[n]
  std::vector<u8> tileTexture;  // the texture file, frame n for tile n
};

// The terrain the description holds; false with "line N: why" in error.
bool BuildDemoTerrain(const std::string& description, DemoTerrain& terrain, std::string& error);
// source/terrain.txt read and built; false with "terrain.txt: why" in error.
bool ReadDemoTerrain(const std::string& source, DemoTerrain& terrain, std::string& error);

}  // namespace demo_data
