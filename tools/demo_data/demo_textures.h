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
// An image's flags: it holds data, a width and a height.
inline constexpr u32 kTextureImageFlags = 0x2 | 0x01000000 | 0x02000000;

inline void PutTextureWord(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}
// 0xAARRGGBB to the file's pixel: red in the low byte.
inline u32 TextureFilePixel(u32 argb) { return (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | (argb >> 16 & 0xFF); }

struct DemoTexture {
  std::string name;
  std::vector<u8> file;
};

// A 32 x 32 texture file of 0xRRGGBB pixels, row by row; empty with the reason when the JPEG
// coding fails.
std::vector<u8> BuildTextureFile(const std::vector<u32>& rgb, bool jpeg, std::string& why);

// One picture of a texture file: width x height 0xRRGGBB pixels row by row (alpha 0xFF), and
// the first valueCount of its five values (a sign's hot spot, back-and-forth switch and frame
// time, a cursor's hot spot, a mesh's specular level).
struct DemoTexImage {
  u32 width = 0;
  u32 height = 0;
  std::vector<u32> rgb;
  u32 values[5] = {};
  u32 valueCount = 0;
  // The pixels are 0xAARRGGBB and the image is drawn blended.
  bool alpha = false;
};
// A raw texture file of those images: one image in the file's header, more with the count of
// the first dimension and a header for each.
std::vector<u8> BuildImagesTextureFile(const std::vector<DemoTexImage>& images);

// The textures the description holds; false with "line N: why" in error.
bool BuildDemoTextures(const std::string& description, std::vector<DemoTexture>& textures,
                       std::string& error);

}  // namespace demo_data
