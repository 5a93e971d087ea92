/*
 * Copies the demo data's terrain files into the game's virtual file system and picks a tile for
 * each of four quadrants. Both jobs read data/demo in the source tree and are independent of each
 * other, but writing needs a virtual file system that accepts files.
 */
#include "level_view/terrain_fixture_files.h"

#include <string>
#include <vector>

#include "core/virtual_file.h"
#include "demo_data/demo_render_files.h"
#include "demo_data/demo_terrain.h"
#include "gamedata/tile_transitions.h"
#include "support/source_tree.h"

namespace level_view {

namespace {

constexpr u32 kQuadrantKinds[4] = {4, 5, 1, 0};

// The terrain's share of the demo data's renderer files: the viewer draws with the game's own
// effects, tiles and reflection, while the session fixture keeps its environment and camera.
bool IsTerrainFile(const std::string& path) {
  return path.rfind("shaders\\", 0) == 0 || path.rfind("WaterResources\\", 0) == 0 ||
         path == demo_data::kDemoTileTexture || path == demo_data::kDemoCubeTexture;
}

// Success is what Close reports at the end.
bool WriteGameFile(const std::string& name, const std::vector<u8>& bytes) {
  CVirtualFile file(name.c_str(), kModeWrite);
  if (!file.IsOpen()) return false;
  file.Write(bytes.data(), u32(bytes.size()));
  return file.Close();
}

}  // namespace

bool WriteTerrainFixtureFiles() {
  std::vector<demo_data::DemoFile> files;
  std::string error;
  if (!demo_data::BuildRenderFiles(testing_support::SourceTreePath("data/demo"), files, error)) return false;
  // The first failed write stops the loop, leaving earlier files in place.
  for (const demo_data::DemoFile& file : files)
    if (IsTerrainFile(file.path) && !WriteGameFile(file.path, file.bytes)) return false;
  return true;
}

void FixtureQuadrantTiles(u32 tiles[4]) {
  demo_data::DemoTerrain terrain;
  std::string error;
  const bool read = demo_data::ReadDemoTerrain(testing_support::SourceTreePath("data/demo"), terrain, error);
  for (u32 q = 0; q < 4; ++q) {
    const u32 k = kQuadrantKinds[q];
    const u16 uniform = MakeCornerPattern(k, k, k, k, false);
    // The quadrant's own number stands unless a key matches, so it also remains when the set has
    // no uniform tile of that kind.
    tiles[q] = q;
    for (u32 n = 0; read && n < u32(terrain.tileKeys.size()); ++n)
      if (terrain.tileKeys[n] == uniform) {
        tiles[q] = n;
        break;
      }
  }
}

}  // namespace level_view
