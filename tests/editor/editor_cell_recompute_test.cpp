// The editor's cell recomputation on its own level: which steps each flag runs, how far the
// water reaches, kept tiles, and the automatic texturing around steep cells.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "editor/editor_globals.h"
#include "editor/height_brushes.h"
#include "editor_fixture.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "terrain/colour_map.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_shading_server.h"
#include "terrain_analysis/passability_edges.h"
#include "terrain_analysis/terrain_fixture.h"
#include "terrain_analysis/terrain_recompute.h"

namespace editor_test {
namespace {

// One tile for every corner pattern, so that no painting is ever refused.
void BuildEveryPattern() {
  ResetTileTransitions();
  u32 tile = 0;
  for (u32 p = 0; p < 4096; ++p) {
    u16 canonical = u16(p);
    CanonicalizeCornerPattern(canonical);
    if (canonical == p) AddTileTransition(u16(p), tile++);
  }
}

class EditorCellRecomputeTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    // The lighting factors are the terrain renderer's, as in the game.
    previousShading = terrainShading.Install(&TerrainShadingServer());
    if (HasFatalFailure()) return;
    terrain_fixture::BuildTerrainSet();
    ResetLevel(3);
  }
  // Flat dry ground of one surface kind, no cell classified, no tile valid.
  void ResetLevel(u8 surface) {
    editorGlobals.flags &= ~kEditorAutoTexture;
    randomBank[kRandomEditor] = 3;
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) {
        const i32 i = CellIndex(x, y);
        cellMaps.altitude[i] = 2000;
        cellMaps.surface[i] = surface;
        cellMaps.heightLayer[i] = 0;
        cellMaps.cellWords[i] &= ~0xFFu;
        cellMaps.tileChoice[i] = 0x7FFF;
      }
  }
  void TearDown() override {
    ResetTileTransitions();
    editorGlobals.flags &= ~kEditorAutoTexture;
    EditorTest::TearDown();
    terrainShading.Install(previousShading);
  }
  static u32 Kind(i32 x, i32 y) { return terrain_fixture::KindAt(x, y); }
  static u8 SurfaceKind(i32 x, i32 y) { return cellMaps.surface[CellIndex(x, y)] & 7; }
  // Corners x0..x1, y0..y1 under water up to surface.
  static void Wet(i32 x0, i32 y0, i32 x1, i32 y1, u16 surface) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) cellMaps.heightLayer[CellIndex(x, y)] = surface;
  }

  ITerrainShading* previousShading = nullptr;
};

TEST_F(EditorCellRecomputeTest, EachFlagRunsItsOwnStep) {
  struct Case {
    u32 flags;
    bool classified, edges, water, shaded;
  };
  const Case cases[] = {
      {kRecomputeTiles, true, false, false, false},
      {kRecomputeTilesToo, true, false, false, false},
      {kRecomputeEdges, false, true, false, false},
      {kRecomputeWater, false, false, true, false},
      {kRecomputeShading, false, false, false, true},
      {kRecomputeAfterHeights, true, false, true, true},
  };
  for (const Case& c : cases) {
    ResetLevel(3);
    // A rough cell inside the rectangle, lake cells one and two cells west of it.
    terrain_fixture::Corners(cx + 1, cy + 1, 2000, 2050, 2100, 2000);
    Wet(cx - 2, cy + 2, cx, cy + 3, 2100);
    const i32 rough = CellIndex(cx + 1, cy + 1);
    SlopeFactors[rough] = -1.0f;
    editor->RecomputeCells(cx, cy, cx + 4, cy + 4, c.flags);
    const std::string label = "flags " + std::to_string(c.flags);
    EXPECT_EQ(Kind(cx + 1, cy + 1), c.classified ? 7u : 0u) << label;
    EXPECT_EQ(terrain_fixture::HasValidTile(cx + 3, cy + 3), c.classified) << label;
    EXPECT_EQ(cellMaps.cellWords[CellIndex(cx + 3, cy)] & kLayer0Edges, c.edges ? kLayer0Edges : 0u) << label;
    // The water step reaches one cell beyond the rectangle, and no further.
    EXPECT_EQ(Kind(cx - 1, cy + 2), c.water ? 8u : 0u) << label;
    EXPECT_EQ(Kind(cx - 2, cy + 2), 0u) << label;
    EXPECT_EQ(SlopeFactors[rough] > 0.0f, c.shaded) << label;
  }
}

TEST_F(EditorCellRecomputeTest, AStillValidTileStaysWhateverTheDraws) {
  const CCellRect r{cx, cy, cx + 4, cy + 4};
  editor->RecomputeCells(r, kRecomputeTiles);
  std::vector<u32> first;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      EXPECT_TRUE(terrain_fixture::HasValidTile(x, y)) << x << "," << y;
      first.push_back(cellMaps.tileChoice[CellIndex(x, y)]);
    }
  std::vector<u32> again;
  for (u32 seed : {7u, 99u, 12345u}) {
    randomBank[kRandomEditor] = seed;
    editor->RecomputeCells(r, kRecomputeTiles);
    again.clear();
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) again.push_back(cellMaps.tileChoice[CellIndex(x, y)]);
    EXPECT_EQ(again, first) << seed;
  }
}

TEST_F(EditorCellRecomputeTest, AutomaticTexturingPaintsRockOnSteepCellsAndKindTwoAtCliffFeet) {
  BuildEveryPattern();
  for (const bool texturing : {false, true}) {
    // Ground of kind 0: a cliff foot all of kind 3 would keep its kinds.
    ResetLevel(0);
    if (texturing) editorGlobals.flags |= kEditorAutoTexture;
    // A steep cell inside the rectangle.
    const i32 sx = cx, sy = cy;
    terrain_fixture::Corners(sx, sy, 2000, 2000, 2200, 2000);
    // A cliff east of the rectangle, left out of it, whose far corners rise above the foot.
    const i32 fx = cx + 5, fy = cy + 5;
    cellMaps.cellWords[CellIndex(fx + 1, fy)] = (cellMaps.cellWords[CellIndex(fx + 1, fy)] & ~15u) | 11u;
    cellMaps.altitude[CellIndex(fx + 2, fy)] = 2400;
    cellMaps.altitude[CellIndex(fx + 2, fy + 1)] = 2400;
    editor->RecomputeCells(cx - 1, cy - 1, fx + 1, fy + 1, kRecomputeTiles);
    EXPECT_EQ(Kind(sx, sy), 11u);
    EXPECT_EQ(Kind(fx, fy), 7u);
    const u8 rock = texturing ? 1 : 0, foot = texturing ? 2 : 0;
    for (const auto& c : {std::pair{sx, sy}, std::pair{sx + 1, sy}, std::pair{sx + 1, sy + 1}, std::pair{sx, sy + 1}})
      EXPECT_EQ(SurfaceKind(c.first, c.second), rock) << texturing << " " << c.first << "," << c.second;
    for (const auto& c : {std::pair{fx, fy}, std::pair{fx + 1, fy}, std::pair{fx + 1, fy + 1}, std::pair{fx, fy + 1}})
      EXPECT_EQ(SurfaceKind(c.first, c.second), foot) << texturing << " " << c.first << "," << c.second;
    // The switch holds only for the editor's own recomputation.
    EXPECT_FALSE(automaticTexturing);
  }
}

// A raised corner from the altitude tool reaches the level's shade texture through the
// editor's recomputation and the level's buffer refresh: the texels around it are shaded
// anew, as a full rebuild would shade them, and those far from it stay as they were.
TEST_F(EditorCellRecomputeTest, AnAltitudeBrushStrokeRefreshesTheLevelsShadeTexture) {
  CLevel& world = *worlds[0];
  CRefPtr<CTexture> tiles, water;
  tiles.Attach(CTexture::Create(2, 2, 1, 0, nullptr, -1));
  water.Attach(CTexture::Create(2, 2, 1, 0, nullptr, -1));
  std::fill_n(tiles->images[0]->Pixels32(), 4, 0xFFC86432u);
  std::fill_n(water->images[0]->Pixels32(), 4, 0xFF112233u);
  const CRefPtr<CTexture> previousTiles = SurfaceTextures.tiles, previousWater = SurfaceTextures.water;
  SurfaceTextures.tiles = tiles;
  SurfaceTextures.water = water;
  editor->RecomputeCells(level, kRecomputeShading);
  world.levelFlags |= kLevelShadeTexture;
  world.UpdateShadeTexture(1, 0);
  ASSERT_TRUE(world.hasShadeTexture);
  CTexture* shade = ShadeTextureOf(world);
  ASSERT_NE(shade, nullptr);
  const u32* pixels = shade->images[0]->Pixels32();
  auto texel = [&](i32 x, i32 y) { return pixels[(y - level.y0) * kColourMapSide + (x - level.x0)]; };
  const std::vector<u32> before(pixels, pixels + kColourMapSide * kColourMapSide);

  editor->toolMode = kToolAltitudes;
  editor->heightShape = kHeightFlat;
  editor->heightSize = 4;
  editor->heightForce = 40;
  editor->BuildBrushMask();
  AllocateHeightUndo(level);
  editor->ApplyAltitudeBrush(cx - 2, cy - 2, cx + 2, cy + 2, 1);
  FlushEditorLighting();
  ASSERT_GT(cellMaps.altitude[CellIndex(cx, cy)], 2000);

  // The brush's edge slopes: the cells across it changed shade.
  i32 changed = 0;
  for (i32 y = cy - 3; y <= cy + 3; ++y)
    for (i32 x = cx - 3; x <= cx + 3; ++x) changed += texel(x, y) != before[(y - level.y0) * kColourMapSide + (x - level.x0)];
  EXPECT_GT(changed, 8);
  std::vector<u32> rebuilt(std::size_t(kColourMapSide * kColourMapSide), 0u);
  ASSERT_TRUE(FillColourMap(world, level.x0, level.y0, level.x1, level.y1, rebuilt.data()));
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) {
      const std::size_t at = std::size_t((y - level.y0) * kColourMapSide + (x - level.x0));
      EXPECT_EQ(texel(x, y), rebuilt[at]) << x << "," << y;
      if (std::abs(x - cx) > 6 || std::abs(y - cy) > 6) {
        EXPECT_EQ(texel(x, y), before[at]) << x << "," << y;
      }
    }

  TerrainShadingServer().ReleaseShadeTexture(world);
  world.hasShadeTexture = false;
  SurfaceTextures.tiles = previousTiles;
  SurfaceTextures.water = previousWater;
}

}  // namespace
}  // namespace editor_test
