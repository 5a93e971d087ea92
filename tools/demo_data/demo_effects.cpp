// Effect definitions as written, and effect textures painted pixel by pixel.
#include "demo_data/demo_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "demo_data/demo_textures.h"

namespace demo_data {

namespace {

constexpr u32 kAlphaImage = 0x20;  // smooth alpha
constexpr u32 kHasCountA = 0x80000000u;

// 0..1 channels and alpha to the file's pixel.
u32 Argb(float r, float g, float b, float a) {
  auto byte = [](float v) { return u32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return TextureFilePixel(byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}

using EffectPainter = std::function<u32(float x, float y)>;  // x, y in 0..1 over the image

void PutImageBody(std::vector<u8>& out, u32 size, const EffectPainter& paint) {
  PutTextureWord(out, kTextureFormatRaw);
  PutTextureWord(out, size);
  PutTextureWord(out, size);
  for (u32 y = 0; y < size; ++y)
    for (u32 x = 0; x < size; ++x) PutTextureWord(out, paint((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)));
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
  PutTextureWord(out, kHasCountA);
  PutTextureWord(out, count);
  for (u32 i = 0; i < count; ++i) {
    PutTextureWord(out, kTextureMagic);
    PutTextureWord(out, 0);
    PutTextureWord(out, kTextureImageFlags | kAlphaImage);
    PutImageBody(out, size, [&](float x, float y) { return paint(i, x, y); });
  }
  return out;
}

float Distance(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// A soft disc of radius r about (cx, cy): 1 inside, fading over the rim.
float Disc(float x, float y, float cx, float cy, float r) {
  return std::clamp((r - Distance(x, y, cx, cy)) / (r * 0.35f), 0.0f, 1.0f);
}

// Frame f of 16 in its grid cell: a fireball growing, its core cooling from white to red.
u32 Fireball(float x, float y) {
  const i32 column = std::min(i32(x * 4), 3), row = std::min(i32(y * 4), 3);
  const float f = float(row * 4 + column) / 15.0f;
  const float lx = x * 4 - float(column), ly = y * 4 - float(row);
  const float heat = Disc(lx, ly, 0.5f, 0.5f, 0.2f + 0.25f * f) * (1.0f - 0.8f * f);
  const float core = Disc(lx, ly, 0.5f, 0.5f, 0.1f + 0.1f * f) * (1.0f - f);
  return Argb(heat, heat * (0.55f + 0.4f * core), heat * core * 0.6f, heat);
}

// Four grey puffs, each a cluster of discs.
u32 Puff(float x, float y) {
  const i32 column = std::min(i32(x * 2), 1), row = std::min(i32(y * 2), 1);
  const float lx = x * 2 - float(column), ly = y * 2 - float(row);
  const float shift = 0.06f * float(column + 2 * row);
  float a = std::max({Disc(lx, ly, 0.5f, 0.55f, 0.3f), Disc(lx, ly, 0.35f + shift, 0.4f, 0.2f),
                      Disc(lx, ly, 0.65f - shift, 0.38f, 0.18f)});
  const float shade = 0.45f + 0.25f * (1.0f - ly);
  return Argb(shade, shade, shade * 1.02f, a * 0.8f);
}

u32 Scorch(float x, float y) {
  const float d = Distance(x, y, 0.5f, 0.5f) * 2.0f;
  const float ray = 0.5f + 0.5f * std::sin(std::atan2(y - 0.5f, x - 0.5f) * 7.0f);
  const float a = std::clamp(1.0f - d + 0.15f * ray * d, 0.0f, 1.0f);
  return Argb(0.08f, 0.06f, 0.05f, a * 0.85f);
}

// Two tread bands with cross bars, along the image's height.
u32 TyreMarks(float x, float y) {
  const bool band = (x > 0.12f && x < 0.34f) || (x > 0.66f && x < 0.88f);
  const bool bar = std::fmod(y * 8.0f, 1.0f) < 0.5f;
  return Argb(0.42f, 0.36f, 0.26f, band ? (bar ? 0.55f : 0.3f) : 0.0f);
}

u32 Stain(u32 image, float x, float y) {
  const float cx[3] = {0.5f, 0.42f, 0.58f}, cy[3] = {0.5f, 0.56f, 0.45f};
  float a = Disc(x, y, cx[image], cy[image], 0.22f + 0.04f * float(image));
  a = std::max(a, Disc(x, y, cx[image] + 0.2f, cy[image] - 0.1f * float(image), 0.08f));
  a = std::max(a, Disc(x, y, cx[image] - 0.18f, cy[image] + 0.15f, 0.06f + 0.02f * float(image)));
  return Argb(0.45f, 0.03f, 0.02f, a * 0.9f);
}

u32 Flash(float x, float y) {
  const float a = Disc(x, y, 0.5f, 0.5f, 0.45f);
  return Argb(a, a * 0.85f, a * 0.4f, a);
}

// Sections "effect NAME" and the lines up to the next one, as they stand.
bool SplitDefinitions(const std::string& text, std::vector<DemoFile>& files, std::string& error) {
  std::istringstream in(text);
  DemoFile* current = nullptr;
  i32 number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("effect ", 0) == 0) {
      const std::string name = line.substr(7);
      if (name.empty() || name.find_first_of(" \\/.") != std::string::npos) {
        error = "effects.txt line " + std::to_string(number) + ": effect wants a plain name";
        return false;
      }
      files.push_back(DemoFile{"Meshes\\" + name + ".aod", {}});
      current = &files.back();
      continue;
    }
    if (!current) {
      if (!line.empty() && line[0] != '#') {
        error = "effects.txt line " + std::to_string(number) + ": text before the first effect";
        return false;
      }
      continue;
    }
    current->bytes.insert(current->bytes.end(), line.begin(), line.end());
    current->bytes.push_back('\n');
  }
  return true;
}

}  // namespace

bool BuildDemoEffects(const std::string& source, std::vector<DemoFile>& files, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/effects.txt", text, error) || !SplitDefinitions(text, files, error)) return false;
  files.push_back({"Textures\\Explosion.tex", OneImage(128, Fireball)});
  files.push_back({"Textures\\Smoke.tex", OneImage(64, Puff)});
  files.push_back({"Textures\\Scorch.tex", OneImage(32, Scorch)});
  files.push_back({"Textures\\Track.tex", OneImage(32, TyreMarks)});
  files.push_back({"Textures\\Blood.tex", Images(3, 32, Stain)});
  files.push_back({"Textures\\Muzzle.tex", OneImage(32, Flash)});
  return true;
}

}  // namespace demo_data
