// The demo's mini-map textures, drawn in code: ramps between colour stops, the sixteen side
// colours in four shades, and a flag that waves over four frames.
#include "demo_data/demo_minimap.h"

#include <algorithm>

#include "demo_data/demo_textures.h"

namespace demo_data {

namespace {

constexpr u32 kColumns = 128, kRows = 8;

u32 Channel(u32 c, int shift) { return (c >> shift) & 0xFF; }

u32 Mix(u32 a, u32 b, u32 t, u32 span) {
  u32 out = 0;
  for (int shift : {16, 8, 0}) out |= ((Channel(a, shift) * (span - t) + Channel(b, shift) * t) / span) << shift;
  return out;
}

// Three stops spread over the row's 128 columns.
void Ramp(std::vector<u32>& rgb, u32 row, u32 a, u32 b, u32 c) {
  for (u32 x = 0; x < kColumns; ++x)
    rgb[row * kColumns + x] = x < 64 ? Mix(a, b, x, 64) : Mix(b, c, x - 64, 63);
}

std::vector<u32> LegendPixels() {
  std::vector<u32> rgb(kColumns * kRows, 0x404040);
  Ramp(rgb, 0, 0x2E7D32, 0xA08040, 0xF4F4F4);  // above the sea
  Ramp(rgb, 1, 0x2E7D32, 0x1E5020, 0x0E2810);  // dry land below it
  Ramp(rgb, 2, 0x5AA0E0, 0x2050A0, 0x081848);  // under water, by depth
  Ramp(rgb, 3, 0x6B8E23, 0xB09050, 0xFFFFFF);
  Ramp(rgb, 4, 0x6B8E23, 0x405020, 0x182010);
  Ramp(rgb, 5, 0x60A8E8, 0x2858A8, 0x0A1A50);
  Ramp(rgb, 6, 0x806000, 0xE0B020, 0xFFF080);  // resource amounts
  u32* last = &rgb[7 * kColumns];
  const u32 kinds[16] = {0x3C6E28, 0x6E6E50, 0x8C7850, 0x505050, 0x2850A0, 0x7A5A3A, 0x9A9A9A, 0x3A3A3A,
                         0x5A8A3A, 0x4A6A8A, 0x8A4A3A, 0x6A6A2A, 0x2A6A6A, 0x6A2A6A, 0xA0A0A0, 0x202020};
  for (u32 k = 0; k < 16; ++k) last[k] = kinds[k];
  last[16] = 0x7A7060;  // a tunnel's floor
  last[17] = 0x202020;  // rock under the surface
  last[18] = 0x000000;  // the background outside the drawn cells
  last[115] = 0xFFFFFF;  // the game rectangle's frame
  last[116] = 0x808080;
  last[117] = 0x2060C0, last[118] = 0xC04010, last[119] = 0x40602A;  // water, lava, swamp
  const u32 surfaces[8] = {0x3C7A2C, 0xC8B070, 0x707070, 0x5A4030, 0xE8E8F0, 0x4A6A30, 0x908060, 0x2A4A20};
  for (u32 k = 0; k < 8; ++k) last[120 + k] = surfaces[k];
  return rgb;
}

// The interface's sixteen side colours (0xAARRGGBB), then their darker copies for 16..31.
constexpr u32 kSideColours[16] = {0xFF2AD3D7, 0xFF0B10D9, 0xFF19D90A, 0xFFD9110A, 0xFF0A6CD9, 0xFFD9D42B,
                                  0xFF2D00B3, 0xFFD90ABD, 0xFFD9D9D9, 0xFF6D6D6D, 0xFF1B1B1B, 0xFF007C7E,
                                  0xFF6CB5D9, 0xFF9ED9AE, 0xFFD9B2D9, 0xFFD98985};

u32 Scale(u32 c, u32 percent) {
  u32 out = 0;
  for (int shift : {16, 8, 0}) out |= std::min(255u, Channel(c, shift) * percent / 100) << shift;
  return out;
}

// Row = side colour, column = shade: 0 ground units, 1 fliers, 2 buildings, 3 spare.
std::vector<u32> SideColourPixels() {
  std::vector<u32> rgb(4 * 32);
  for (u32 side = 0; side < 32; ++side) {
    const u32 base = kSideColours[side % 16] & 0xFFFFFF;
    const u32 percent = side < 16 ? 100 : 60;
    const u32 shades[4] = {Scale(base, percent), Scale(base, percent * 130 / 100), Scale(base, percent * 70 / 100),
                           Scale(base, percent)};
    for (u32 s = 0; s < 4; ++s) rgb[side * 4 + s] = shades[s];
  }
  return rgb;
}

// A 32 x 32 sheet of four 16 x 16 frames: a pole with a flag that grows and shrinks.
DemoTexImage SignImage(u32 colour) {
  DemoTexImage image;
  image.width = image.height = 32;
  image.alpha = true;
  image.rgb.assign(32 * 32, 0x00000000);
  for (u32 frame = 0; frame < 4; ++frame) {
    const u32 ox = (frame % 2) * 16, oy = (frame / 2) * 16;
    for (u32 y = 1; y < 16; ++y) image.rgb[(oy + y) * 32 + ox + 7] = 0xFFFFFFFF;  // the pole
    const u32 length = 3 + 2 * frame;
    for (u32 y = 2; y < 8; ++y)
      for (u32 x = 8; x < 8 + length && x < 16; ++x) image.rgb[(oy + y) * 32 + ox + x] = 0xFF000000u | colour;
  }
  // The hot spot at the pole's foot; frame time 2; back and forth.
  image.values[0] = 8, image.values[1] = 15, image.values[2] = 1, image.values[3] = 2;
  image.valueCount = 4;
  return image;
}

}  // namespace

std::vector<DemoMiniMapTexture> BuildMiniMapTextures() {
  std::vector<DemoMiniMapTexture> out;
  DemoTexImage legend;
  legend.width = kColumns, legend.height = kRows, legend.rgb = LegendPixels();
  out.push_back({"Interface\\Legend.tex", BuildImagesTextureFile({legend})});
  DemoTexImage sides;
  sides.width = 4, sides.height = 32, sides.rgb = SideColourPixels();
  out.push_back({"Interface\\SideCols.tex", BuildImagesTextureFile({sides})});
  out.push_back({"Interface\\MapSign.tex", BuildImagesTextureFile({SignImage(0xFF3020), SignImage(0x30C0FF)})});
  return out;
}

}  // namespace demo_data
