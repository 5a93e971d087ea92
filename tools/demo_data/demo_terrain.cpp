// The terrain set's transition keys from the shared builder, its tile frames blended from the
// corner kinds' colours.
#include "demo_data/demo_terrain.h"

#include <algorithm>

#include "demo_data/demo_file.h"
#include "demo_data/demo_text.h"
#include "gamedata/tile_transitions.h"
#include "render/texture_file.h"
#include "data_writers/terrain_tile_keys.h"
#include "data_writers/tex_file_writer.h"

namespace demo_data {

namespace {

constexpr u32 kAllKinds = (1u << kSurfaceKinds) - 1;

// Corner i of a pattern (0 top left, 1 top right, 2 bottom right, 3 bottom left of the frame,
// as the cell's corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1) run).
u32 CornerKind(u16 key, u32 i) { return (key >> (9 - 3 * i)) & 7; }

// Each pixel the corner colours weighted by its nearness to them, with a grain of 4-pixel
// squares a little lighter that the second variant of a pattern lays differently, so that the
// ground's texture shows; a trash frame has specks of the trash colour over it.
testing_support::TexImageParts TileFrame(const DemoTerrain& terrain, u16 key, u32 variant) {
  testing_support::TexImageParts image;
  image.flags = 0x03000006;
  image.width = kTileFrameEdge;
  image.height = kTileFrameEdge;
  const bool trash = (key & kPatternChoiceFlag) != 0;
  u32 colours[4];
  for (u32 i = 0; i < 4; ++i) colours[i] = terrain.kindColours[CornerKind(key, i)];
  const u32 span = 2 * kTileFrameEdge;
  for (u32 y = 0; y < kTileFrameEdge; ++y)
    for (u32 x = 0; x < kTileFrameEdge; ++x) {
      const u32 wx = 2 * x + 1, wy = 2 * y + 1;
      const u32 weights[4] = {(span - wx) * (span - wy), wx * (span - wy), wx * wy, (span - wx) * wy};
      const u32 grain = (((x / 4) * 7 + (y / 4) * 13 + 3 * variant) % 5) * 5;
      // None on the rim, where the tile meets its neighbours.
      const bool inside = x > 1 && y > 1 && x + 2 < kTileFrameEdge && y + 2 < kTileFrameEdge;
      const bool speck = trash && inside && ((x * 7 + y * 11) % 13 == 0 || (x * 5 + y * 3) % 29 == 0);
      for (u32 shift : {16u, 8u, 0u}) {
        u32 sum = 0;
        for (u32 i = 0; i < 4; ++i) sum += ((colours[i] >> shift) & 0xFF) * weights[i];
        const u32 value = speck ? (terrain.trashColour >> shift) & 0xFF : std::min<u32>(sum / (span * span) + grain, 255);
        image.data.push_back(u8(value));
      }
      image.data.push_back(0xFF);
    }
  return image;
}

}  // namespace

bool BuildDemoTerrain(const std::string& description, DemoTerrain& terrain, std::string& error) {
  bool kindSet[kSurfaceKinds] = {};
  bool trashSet = false;
  u32 between = kSurfaceKinds;
  const bool read = ReadLines(
      description,
      [&](const std::vector<std::string>& words, const std::string&, std::string& why) {
        u32 kind = 0, colour = 0;
        if (words[0] == "kind" && words.size() == 3 && ParseNumber(words[1], kind) && kind < kSurfaceKinds &&
            ParseNumber(words[2], colour)) {
          terrain.kindColours[kind] = colour;
          kindSet[kind] = true;
        } else if (words[0] == "between" && words.size() == 2 && ParseNumber(words[1], kind) && kind < kSurfaceKinds) {
          between = kind;
        } else if (words[0] == "trash" && words.size() == 2 && ParseNumber(words[1], colour)) {
          terrain.trashColour = colour;
          trashSet = true;
        } else {
          why = "none of \"kind KIND COLOUR\" (KIND 0 to 7), \"between KIND\" and \"trash COLOUR\"";
          return false;
        }
        return true;
      },
      error);
  if (!read) return false;
  if (between == kSurfaceKinds || !trashSet || std::find(std::begin(kindSet), std::end(kindSet), false) != std::end(kindSet)) {
    error = "wants all eight kinds, the kind between and the trash";
    return false;
  }
  terrain.between = between;
  terrain.tileKeys = testing_support::TerrainTileKeys(between, kAllKinds);
  testing_support::TexFileParts file;
  file.flags = 0x2 | kTextureHasCountA;
  file.countA = u32(terrain.tileKeys.size());
  for (size_t n = 0; n < terrain.tileKeys.size(); ++n) {
    const u16 key = terrain.tileKeys[n];
    const u32 variant = n > 0 && terrain.tileKeys[n - 1] == key ? 1 : 0;
    file.images.push_back(TileFrame(terrain, key, variant));
  }
  terrain.tileTexture = testing_support::WriteTexFile(file);
  return true;
}

bool ReadDemoTerrain(const std::string& source, DemoTerrain& terrain, std::string& error) {
  std::string text;
  if (!ReadSourceText(source + "/terrain.txt", text, error)) return false;
  if (BuildDemoTerrain(text, terrain, error)) return true;
  error = "terrain.txt: " + error;
  return false;
}

}  // namespace demo_data
