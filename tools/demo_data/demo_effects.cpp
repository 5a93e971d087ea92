// Effect definitions as written, and effect textures painted pixel by pixel.
#include "demo_data/demo_effects.h"

#include <functional>
#include <sstream>

#include "demo_data/demo_textures.h"
#include "data_writers/effect_textures.h"

namespace demo_data {

namespace {

constexpr u32 kAlphaImage = 0x20;  // smooth alpha
constexpr u32 kHasCountA = 0x80000000u;

// 0xAARRGGBB at x, y in 0..1 over the image.
using EffectPainter = std::function<u32(float x, float y)>;

// Images are square. The painter is asked at pixel centres, so for size 32 x runs from 0.015625 to
// 0.984375 and never touches 0 or 1.
void PutImageBody(std::vector<u8>& out, u32 size, const EffectPainter& paint) {
  PutTextureWord(out, kTextureFormatRaw);
  PutTextureWord(out, size);
  PutTextureWord(out, size);
  for (u32 y = 0; y < size; ++y)
    for (u32 x = 0; x < size; ++x) PutTextureWord(out, TextureFilePixel(paint((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size))));
}

std::vector<u8> OneImage(u32 size, const EffectPainter& paint) {
  std::vector<u8> out;
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  PutTextureWord(out, kTextureImageFlags | kAlphaImage);
  PutImageBody(out, size, paint);
  return out;
}

// Images along the first dimension, each with its own header.
std::vector<u8> Images(u32 count, u32 size, const std::function<u32(u32, float, float)>& paint) {
  std::vector<u8> out;
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  // The file's own flag word announces only the count; the pixel flags stand in each image's
  // header below.
  PutTextureWord(out, kHasCountA);
  PutTextureWord(out, count);
  for (u32 i = 0; i < count; ++i) {
    PutTextureWord(out, kTextureMagic);
    PutTextureWord(out, 0);
    PutTextureWord(out, kTextureImageFlags | kAlphaImage);
    // Binds the image's index, so one painter can make every image different.
    PutImageBody(out, size, [&](float x, float y) { return paint(i, x, y); });
  }
  return out;
}

// Sections "effect NAME" and the lines up to the next one, as they stand.
bool SplitDefinitions(const std::string& text, std::vector<DemoFile>& files, std::string& error) {
  std::istringstream in(text);
  // Points into files, whose elements may move when it grows, so it is taken afresh after each
  // push_back.
  DemoFile* current = nullptr;
  i32 number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // True only when the line starts with the word; an indented one is kept as text of the current
    // effect.
    if (line.rfind("effect ", 0) == 0) {
      const std::string name = line.substr(7);
      // The name becomes part of a game path, so separators, dots and spaces are refused.
      if (name.empty() || name.find_first_of(" \\/.") != std::string::npos) {
        error = "effects.txt line " + std::to_string(number) + ": effect wants a plain name";
        return false;
      }
      files.push_back(DemoFile{"Meshes\\" + name + ".aod", {}});
      current = &files.back();
      continue;
    }
    // Before the first effect only empty lines and # comments may stand, and they are dropped.
    // Later ones are copied into the definition like any other line.
    if (!current) {
      if (!line.empty() && line[0] != '#') {
        error = "effects.txt line " + std::to_string(number) + ": text before the first effect";
        return false;
      }
      continue;
    }
    current->bytes.insert(current->bytes.end(), line.begin(), line.end());
    // getline drops the line end, so it is put back; the last line gets one even if the source had
    // none.
    current->bytes.push_back('\n');
  }
  return true;
}

}  // namespace

bool BuildDemoEffects(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  // The definitions come first, so a bad effects.txt stops the build before any texture is
  // painted. Effects split off before the bad line stay in files.
  if (!ReadSourceText(source + "/effects.txt", text, error) || !SplitDefinitions(text, files, error)) return false;
  using namespace testing_support;
  files.push_back({"Textures\\Explosion.tex", OneImage(128, FireballPixel)});
  files.push_back({"Textures\\Smoke.tex", OneImage(64, PuffPixel)});
  files.push_back({"Textures\\Scorch.tex", OneImage(32, ScorchPixel)});
  files.push_back({"Textures\\Track.tex", OneImage(32, TyreMarkPixel)});
  // The only texture here with several images: three of 32 x 32, with the index passed to
  // StainPixel.
  files.push_back({"Textures\\Blood.tex", Images(3, 32, StainPixel)});
  files.push_back({"Textures\\Muzzle.tex", OneImage(32, FlashPixel)});
  return true;
}

}  // namespace demo_data
