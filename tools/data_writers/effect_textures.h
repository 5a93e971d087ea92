// The pictures of the effect textures, painted pixel by pixel: shared by the demo data set
// and the effect goldens, which draw the same effects. Each answers 0xAARRGGBB at (x, y), both
// 0..1 over the image.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/types.h"

namespace testing_support {

inline u32 EffectArgb(float r, float g, float b, float a) {
  auto byte = [](float v) { return u32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A soft disc of radius r about (cx, cy): 1 inside, fading over the rim.
inline float SoftDisc(float x, float y, float cx, float cy, float r) {
  return std::clamp((r - std::hypot(x - cx, y - cy)) / (r * 0.35f), 0.0f, 1.0f);
}

// Frame f of a 4 x 4 grid: a fireball growing, its core cooling from white to red.
inline u32 FireballPixel(float x, float y) {
  const i32 column = std::min(i32(x * 4), 3), row = std::min(i32(y * 4), 3);
  const float f = float(row * 4 + column) / 15.0f;
  const float lx = x * 4 - float(column), ly = y * 4 - float(row);
  const float heat = SoftDisc(lx, ly, 0.5f, 0.5f, 0.2f + 0.25f * f) * (1.0f - 0.8f * f);
  const float core = SoftDisc(lx, ly, 0.5f, 0.5f, 0.1f + 0.1f * f) * (1.0f - f);
  return EffectArgb(heat, heat * (0.55f + 0.4f * core), heat * core * 0.6f, heat);
}

// Four grey puffs of a 2 x 2 grid, each a cluster of discs.
inline u32 PuffPixel(float x, float y) {
  const i32 column = std::min(i32(x * 2), 1), row = std::min(i32(y * 2), 1);
  const float lx = x * 2 - float(column), ly = y * 2 - float(row);
  const float shift = 0.06f * float(column + 2 * row);
  const float a = std::max({SoftDisc(lx, ly, 0.5f, 0.55f, 0.3f), SoftDisc(lx, ly, 0.35f + shift, 0.4f, 0.2f),
                            SoftDisc(lx, ly, 0.65f - shift, 0.38f, 0.18f)});
  const float shade = 0.45f + 0.25f * (1.0f - ly);
  return EffectArgb(shade, shade, shade * 1.02f, a * 0.8f);
}

inline u32 ScorchPixel(float x, float y) {
  const float d = std::hypot(x - 0.5f, y - 0.5f) * 2.0f;
  const float ray = 0.5f + 0.5f * std::sin(std::atan2(y - 0.5f, x - 0.5f) * 7.0f);
  return EffectArgb(0.08f, 0.06f, 0.05f, std::clamp(1.0f - d + 0.15f * ray * d, 0.0f, 1.0f) * 0.85f);
}

// Two tread bands with cross bars, along the image's height.
inline u32 TyreMarkPixel(float x, float y) {
  const bool band = (x > 0.12f && x < 0.34f) || (x > 0.66f && x < 0.88f);
  const bool bar = std::fmod(y * 8.0f, 1.0f) < 0.5f;
  return EffectArgb(0.42f, 0.36f, 0.26f, band ? (bar ? 0.55f : 0.3f) : 0.0f);
}

// Stain image 0..2.
inline u32 StainPixel(u32 image, float x, float y) {
  const float cx[3] = {0.5f, 0.42f, 0.58f}, cy[3] = {0.5f, 0.56f, 0.45f};
  const u32 i = image % 3;
  float a = SoftDisc(x, y, cx[i], cy[i], 0.22f + 0.04f * float(i));
  a = std::max(a, SoftDisc(x, y, cx[i] + 0.2f, cy[i] - 0.1f * float(i), 0.08f));
  a = std::max(a, SoftDisc(x, y, cx[i] - 0.18f, cy[i] + 0.15f, 0.06f + 0.02f * float(i)));
  return EffectArgb(0.45f, 0.03f, 0.02f, a * 0.9f);
}

inline u32 FlashPixel(float x, float y) {
  const float a = SoftDisc(x, y, 0.5f, 0.5f, 0.45f);
  return EffectArgb(a, a * 0.85f, a * 0.4f, a);
}

}  // namespace testing_support
