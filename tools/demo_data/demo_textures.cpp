// One-image texture files: the header, then the image body of format, size and pixels.
#include "demo_data/demo_textures.h"

#include "demo_data/demo_text.h"
#include "demo_data/jpeg_coding.h"

namespace demo_data {

namespace {

constexpr u32 kSize = 32;
constexpr u32 kHasData = 0x2;
constexpr u32 kHasWidth = 0x01000000;
constexpr u32 kHasHeight = 0x02000000;

void Put(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

// 0xRRGGBB to the file's pixel: red in the low byte, alpha opaque.
u32 Pixel(u32 rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

}  // namespace

std::vector<u8> BuildTextureFile(const std::vector<u32>& rgb, bool jpeg, std::string& why) {
  std::vector<u8> out;
  const u32 flags = kHasData | kHasWidth | kHasHeight;
  Put(out, kTextureMagic);
  Put(out, 0);
  Put(out, flags);
  Put(out, jpeg ? kTextureFormatJpeg : kTextureFormatRaw);
  Put(out, kSize);
  Put(out, kSize);
  if (!jpeg) {
    for (u32 colour : rgb) Put(out, Pixel(colour));
    return out;
  }
  std::vector<u8> coded;
  if (!EncodeJpeg(rgb, kSize, kSize, coded, why)) return {};
  Put(out, u32(coded.size()));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

bool BuildDemoTextures(const std::string& description, std::vector<DemoTexture>& textures,
                       std::string& error) {
  textures.clear();
  const auto read = [&](const std::vector<std::string>& words, const std::string&,
                        std::string& why) {
    std::vector<u32> rgb(kSize * kSize);
    u32 a = 0, b = 0, cell = 0;
    bool jpeg = false;
    if (words[0] == "solid" && (words.size() == 3 || (words.size() == 4 && words[3] == "jpeg")) &&
        ParseNumber(words[2], a)) {
      for (u32& pixel : rgb) pixel = a;
      jpeg = words.size() == 4;
    } else if (words[0] == "checker" && words.size() == 5 && ParseNumber(words[2], a) &&
               ParseNumber(words[3], b) && ParseNumber(words[4], cell) && cell > 0) {
      for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x) rgb[y * kSize + x] = ((x / cell + y / cell) & 1) ? b : a;
    } else {
      why = "wants: solid NAME COLOUR [jpeg] or checker NAME COLOUR COLOUR CELL";
      return false;
    }
    std::vector<u8> file = BuildTextureFile(rgb, jpeg, why);
    if (file.empty()) return false;
    textures.push_back(DemoTexture{words[1], file});
    return true;
  };
  return ReadLines(description, read, error);
}

}  // namespace demo_data
