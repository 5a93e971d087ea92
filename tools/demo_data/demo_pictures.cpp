// The demo pictures' pixels and their texture files.
#include "demo_data/demo_pictures.h"

#include <algorithm>

#include "demo_data/demo_textures.h"

namespace demo_data {

namespace {

// Computes every pixel from its coordinates and writes the results as texture files, with no
// source picture. ScenePixel gives the colour of any scene position, even outside the scene, which
// lets SceneTilesFile sample overlapping tiles without special cases at the borders. Both builders
// pass finished pixels to PutImage, which writes one complete image; the tiles file puts a header
// with the image count before its images, while the meter is a single image without one.
constexpr u32 kHasImageCount = 0x80000000;
constexpr i32 kSceneWidth = 640, kSceneHeight = 480, kHorizon = 300;

// Works in signed numbers because a channel may fall: 200 towards 100 at 2 of 5 gives 200 - 40 =
// 160. The range must not be zero, and t must lie within 0 to range or a channel spills into its
// neighbour.
u32 Mix(u32 a, u32 b, i32 t, i32 range) {
  u32 out = 0;
  for (u32 shift = 0; shift < 24; shift += 8) {
    const i32 ca = i32((a >> shift) & 0xFF), cb = i32((b >> shift) & 0xFF);
    out |= u32(ca + (cb - ca) * t / range) << shift;
  }
  return out;
}

// The colours and the sun of a time of day.
struct SceneLight {
  u32 frame = 0, sun = 0, skyTop = 0, skyLow = 0, road = 0, roadStripe = 0, field = 0, otherField = 0, far = 0;
  i32 sunX = 0, sunY = 0, sunRadius = 0;
};
constexpr SceneLight kDay{0xC8B060, 0xF8E070, 0x2050A0, 0xA0C8E8, 0x807868, 0x706858, 0x4C8C38, 0x3C7430, 0x2C5020,
                          470, 120, 50};
// The sun sinks red behind the fields, half under the horizon.
constexpr SceneLight kDusk{0x8C4830, 0xF04828, 0x281840, 0xE88040, 0x584838, 0x483828, 0x3C5830, 0x304828, 0x141C10,
                           470, kHorizon, 70};

// A sky over fields, a sun, a road to the horizon and a frame, so that a misplaced tile shows.
u32 ScenePixel(i32 x, i32 y, const SceneLight& light) {
  // Positions outside take the nearest edge pixel, which is always the frame's colour.
  x = std::clamp(x, 0, kSceneWidth - 1), y = std::clamp(y, 0, kSceneHeight - 1);
  if (x < 6 || y < 6 || x >= kSceneWidth - 6 || y >= kSceneHeight - 6) return light.frame;
  const i32 sx = x - light.sunX, sy = y - light.sunY;
  if (y < kHorizon && sx * sx + sy * sy < light.sunRadius * light.sunRadius) return light.sun;
  if (y < kHorizon) return Mix(light.skyTop, light.skyLow, y, kHorizon);
  // The road widens downwards: 100 rows below the horizon half is 158, so it covers x 163 to 477.
  const i32 depth = y - kHorizon, half = 8 + depth * 3 / 2;
  if (x > 320 - half && x < 320 + half) return (depth / 12) % 2 == 0 ? light.road : light.roadStripe;
  const u32 field = ((x / 80 + depth / 30) % 2 == 0) ? light.field : light.otherField;
  return Mix(field, light.far, depth, kSceneHeight - kHorizon);
}

// Expects width * height colours, row by row; the count is not checked here.
void PutImage(std::vector<u8>& out, u32 width, u32 height, const std::vector<u32>& rgb) {
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  PutTextureWord(out, kTextureImageFlags);
  PutTextureWord(out, kTextureFormatRaw);
  PutTextureWord(out, width);
  PutTextureWord(out, height);
  for (u32 colour : rgb) PutTextureWord(out, TextureFilePixel(0xFF000000u | colour));
}

}  // namespace

std::vector<u8> SceneTilesFile(u32 columns, u32 rows, bool dusk, u32 tint) {
  const SceneLight& light = dusk ? kDusk : kDay;
  std::vector<u8> out;
  PutTextureWord(out, kTextureMagic);
  PutTextureWord(out, 0);
  PutTextureWord(out, kHasImageCount);
  PutTextureWord(out, columns * rows);
  const u32 shown = kPictureTile - 2 * kPictureGutter;
  std::vector<u32> rgb(kPictureTile * kPictureTile);
  for (u32 row = 0; row < rows; ++row) {
    for (u32 column = 0; column < columns; ++column) {
      for (u32 v = 0; v < kPictureTile; ++v) {
        for (u32 u = 0; u < kPictureTile; ++u) {
          // Each tile starts 252 texels after the last, less the gutter. Scene column 252 is
          // therefore u = 2 in tile 1 and also u = 254 in tile 0, so filtering across the seam
          // finds matching texels. The subtraction is signed because the first tile's gutter lies
          // at -2 and -1.
          const i32 x = i32(column * shown + u) - i32(kPictureGutter), y = i32(row * shown + v) - i32(kPictureGutter);
          const u32 scene = ScenePixel(x, y, light);
          rgb[v * kPictureTile + u] = tint != kNoTint ? Mix(scene, tint, 2, 5) : scene;
        }
      }
      PutImage(out, kPictureTile, kPictureTile, rgb);
    }
  }
  return out;
}

std::vector<u8> MeterFile(u32 width, u32 height, u32 from, u32 to) {
  std::vector<u32> rgb(size_t(width) * height);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Ticks fill the top and bottom quarters only: at height 16, rows 0 to 3 and 12 to 15.
      const bool tick = x % 8 == 7 && (y < height / 4 || y >= height - height / 4);
      // Dividing by width - 1 makes the last column exactly the end colour; the minimum of 2
      // avoids a division by zero at width 1.
      rgb[y * width + x] = tick ? 0x202020 : Mix(from, to, i32(x), i32(std::max(width, 2u) - 1));
    }
  }
  std::vector<u8> out;
  PutImage(out, width, height, rgb);
  return out;
}

}  // namespace demo_data
