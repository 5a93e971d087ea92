/*
 * Turns a tile number into a base colour and lights a base colour with sceneLight, which callers
 * need to have set beforehand.
 */
#include "level_view/level_view_shading.h"

#include <algorithm>
#include <cmath>

#include "render/render_state.h"

namespace level_view {

namespace {

constexpr float kTileColours[4][3] = {
    {0.45f, 0.62f, 0.30f}, {0.60f, 0.55f, 0.38f}, {0.38f, 0.50f, 0.28f}, {0.55f, 0.50f, 0.45f}};

u32 Channel(float value) { return u32(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// The mask keeps the index within the table, so tile 6 takes entry 2.
const float* TileBaseColour(u32 tile) { return kTileColours[tile & 3]; }

u32 ShadedColour(const float base[3], const float normal[3]) {
  const float up = normal[2] < 0.0f ? -1.0f : 1.0f;
  const float n[3] = {normal[0] * up, normal[1] * up, normal[2] * up};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const float* l = sceneLight.direction;
  // A zero normal gets ambient light only, avoiding a division by zero.
  const float sun = length > 0.0f ? std::max(0.0f, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / length) : 0.0f;
  u32 colour = 0xFF000000u;
  // Shifts run 16, 8, 0.
  for (i32 i = 0; i < 3; ++i)
    colour |= Channel(base[i] * (sceneLight.ambient[i] + sceneLight.diffuse[i] * sun)) << (16 - 8 * i);
  return colour;
}

}  // namespace level_view
