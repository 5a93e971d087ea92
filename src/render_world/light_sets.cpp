/*
 * Reads the colours and positions of the interface's lights from a text file and copies the first
 * slot of each kind to the screen lights. LoadEnvironmentLights puts defaults in the tables, lets
 * ReadLightSet overwrite what the file gives, and then copies, so the copy also happens when the
 * reading stops early. Both block parsers share one template that differs in the number of values
 * per line.
 */
#include "render_world/light_sets.h"

#include <algorithm>
#include <cstring>

#include "core/virtual_file.h"
#include "mesh/mesh_number.h"
#include "render/screen_drawing.h"
#include "render/text_lines.h"

CLightSetTables lightSetTables;

namespace {

// Values is 3 for a colour alone and 6 for a colour followed by a position; positions may be null
// only with 3.
template <i32 Values>
i32 ParseBlock(CTextLines& lines, const char* key, float (&colors)[kLightSetSlots][3],
               float (*positions)[3]) {
  if (!lines.Next() || !lines.Is("{")) return 0;
  for (i32 slot = 0; slot < kLightSetSlots; ++slot) {
    if (!lines.Next()) return 0;
    // The line still uses up its slot, which keeps the values it had. The slot number is thus the
    // line's place in the block, not a count of matching lines.
    if (!lines.Starts(key)) continue;
    float values[Values] = {};
    // Ends the block at a short line; slots already read keep their new values.
    if (ScanMeshFloats(lines.Line() + std::strlen(key), values, Values) != Values) return 0;
    std::copy_n(values, 3, colors[slot]);
    if (positions) std::copy_n(values + 3, 3, positions[slot]);
  }
  // Exactly eight lines must come before the closing brace, so a ninth slot line makes the block
  // fail.
  return lines.Next() && lines.Is("}") ? 1 : 0;
}

void ReadLightSet(const char* fileName) {
  if (!fileName || !*fileName) return;
  CVirtualFile file;
  if (!file.Open(fileName, kModeRead | kModeText)) return;
  CTextLines lines(file);
  if (!lines.Next() || !lines.Is("Lights") || !lines.Next() || !lines.Is("{")) return;
  CLightSetTables& t = lightSetTables;
  while (lines.Next()) {
    if (lines.Is("}")) break;
    if (!lines.Starts("Light")) continue;
    i32 kind = 0;
    ReadMeshInt(lines.After("Light"), kind);
    if (kind == 0 || kind == 1)
      ParseColorAndPosBlock(lines, "ColorAndPos", t.colors[kind], t.positions[kind]);
    else if (kind == 2)
      ParseColorBlock(lines, "Color", t.colors[2]);
  }
}

void CopyToScreenLight(ScreenLight& light, const float* position, const float* color) {
  // Without a position the light's place and radius stay as they are.
  if (position) {
    light.x = position[0];
    light.y = position[1];
    light.radius = position[2];
  }
  std::copy_n(color, 3, light.colour);
}

}  // namespace

i32 ParseColorBlock(CTextLines& lines, const char* key, float (&colors)[kLightSetSlots][3]) {
  return ParseBlock<3>(lines, key, colors, nullptr);
}

i32 ParseColorAndPosBlock(CTextLines& lines, const char* key, float (&colors)[kLightSetSlots][3],
                          float (&positions)[kLightSetSlots][3]) {
  return ParseBlock<6>(lines, key, colors, positions);
}

i32 LoadEnvironmentLights(const char* fileName) {
  lightSetTables = CLightSetTables{};
  // The fresh tables are all zero, which is black; kind 2 has to start white for when the file
  // gives no colour.
  for (auto& slot : lightSetTables.colors[2]) std::fill(std::begin(slot), std::end(slot), 1.0f);
  ReadLightSet(fileName);
  const CLightSetTables& t = lightSetTables;
  CopyToScreenLight(screenLights[0], t.positions[0][0], t.colors[0][0]);
  CopyToScreenLight(screenLights[1], t.positions[1][0], t.colors[1][0]);
  CopyToScreenLight(screenLights[2], nullptr, t.colors[2][0]);
  return 1;
}
