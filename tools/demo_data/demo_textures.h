// The demo textures as texture files ("Textures\<name>.tex") from data/demo/textures.txt:
// 32 x 32 solid colours and checkers, 32-bit raw or JPEG-coded.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace demo_data {

inline constexpr u32 kTextureMagic = 0x00584554;
inline constexpr u32 kTextureFormatRaw = 0x8888;
inline constexpr u32 kTextureFormatJpeg = 0x20000888;

struct DemoTexture {
  std::string name;
  std::vector<u8> file;
};

// A 32 x 32 texture file of 0xRRGGBB pixels, row by row; empty with the reason when the JPEG
// coding fails.
std::vector<u8> BuildTextureFile(const std::vector<u32>& rgb, bool jpeg, std::string& why);

// The textures the description holds; false with "line N: why" in error.
bool BuildDemoTextures(const std::string& description, std::vector<DemoTexture>& textures,
                       std::string& error);

}  // namespace demo_data
