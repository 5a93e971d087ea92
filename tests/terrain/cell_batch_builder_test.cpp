// The frame's cell batches on the null device: the cell walk and its bounds, the kind a cell
// goes to, the vertices and index order of ground and water cells, the depth limit and the
// water tiling, the statistics lines and what is uploaded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "render/debug_text.h"
#include "support/null_render_device.h"
#include "terrain/lighting_vectors.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_vertex.h"
#include "terrain/tile_orientation.h"
#include "terrain/visibility_map.h"

namespace {

using testing_support::NullRenderDevice;

// The vertex is copied out of the batch's raw words with memcpy. Neither the batch pointer nor the
// index is checked here, so a test first asserts with InUse that the batch exists.
TerrainVertex VertexOf(u32 kind, u32 batch, u32 i) {
  TerrainVertex v;
  std::memcpy(&v, TerrainBatchSet.Batch(kind, batch)->vertices[i32(i)].words, sizeof v);
  return v;
}

std::vector<u16> IndicesOf(u32 kind, u32 batch) {
  const CTerrainBatch* b = TerrainBatchSet.Batch(kind, batch);
  return std::vector<u16>(b->indices.begin(), b->indices.end());
}

// Reads count cells of one debug text row, starting at column, so a printed line can be compared
// as a string.
std::string DebugCells(i32 column, i32 row, i32 count) {
  std::string text;
  for (i32 i = 0; i < count; ++i) text.push_back(char(DebugTextCell(column + i, row)));
  return text;
}

// The builder works on globals: the cell maps, the lights, the visibility marks, the batches and
// currentWorld. The fixture therefore sets them all before a test and puts the shared settings
// back after it.
class CellBatchBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousWorld = currentWorld;
    currentWorld = &level;
    Reset();
  }
  // Empty maps, full light, nothing visible, fresh batches; the level over the whole map.
  void Reset() {
    // With ground and water both at height 0 no point is wet, because water level with the ground
    // counts as dry. A test gets water only where it calls Wet.
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.tileChoice, 0, sizeof cellMaps.tileChoice);
    CTerrainX::cellLights.SetSize(kMapCells);
    for (CCellLight& light : CTerrainX::cellLights) light = {1.0f, 1.0f, 1.0f, 1.0f};
    VisibilityMap.Clear();
    TerrainBatchSet.Init(20, 1000);
    level.rect = {0, 0, 256, 256};
    ClearDebugText();
  }
  void TearDown() override {
    // currentWorld points at this fixture's own level, so it must be put back before the fixture
    // is destroyed.
    currentWorld = previousWorld;
    TerrainBatchSet.Init(0, 1000);
    const float defaults[3] = {1.0f / 255.0f, 1.0f, 0.0f};
    CTerrainX::SetUnderwaterShading(defaults);
    WaterTextureTiling = 8;
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  }
  // The cells visible, the rectangle around them.
  void Show(std::initializer_list<std::pair<i32, i32>> cells) {
    // Starts inverted so that the first cell sets all four sides. The far sides are inclusive: the
    // single cell (10, 10) gives {10, 10, 10, 10} and is still drawn.
    CVisibleArea area{255, 255, 0, 0};
    for (auto [x, y] : cells) {
      VisibilityMap.Set(x, y, 3);
      area = {std::min(area.x0, x), std::min(area.y0, y), std::max(area.x1, x), std::max(area.y1, y)};
    }
    CTerrainX::SetVABRect(area);
  }
  // The surface height is in the low 13 bits, so water must stay below 8192. The three top bits
  // are set on purpose: a builder that failed to mask them would give wrong depths and water
  // heights.
  void Wet(i32 x, i32 y, u16 water) { cellMaps.heightLayer[CellIndex(x, y)] = u16(0xE000 | water); }

  CLevel level;
  CLevel* previousWorld = nullptr;
};

TEST_F(CellBatchBuilderTest, AFrameWithoutVisibleCellsUploadsNothingAndPrintsTheBatchCounts) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // Creating the device may log calls of its own; clearing the log leaves only those of the build.
  device.log.clear();
  CTerrainX::SetVABRect({255, 255, 0, 0});
  CTerrainX::BuildCellBatches();
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) EXPECT_EQ(TerrainBatchSet.InUse(kind), 0u) << kind;
  for (const char* call : {"CreateVertexBuffer", "CreateIndexBuffer"}) EXPECT_TRUE(device.Calls(call).empty());
  // No batch is in use, yet 20 is printed: the number is the pool size given to Init in Reset, not
  // the batches filled. Each line is 18 characters long.
  EXPECT_EQ(DebugCells(13, 27, 18), "Num TBuffers: >20<");
  EXPECT_EQ(DebugCells(13, 28, 18), "Num UWBuffers:>20<");
  EXPECT_EQ(DebugCells(13, 29, 18), "Num WBuffers: >20<");
}

TEST_F(CellBatchBuilderTest, TheWalkBuildsRowZeroButNeverColumnZeroNorTheLevelsLastTwoLines) {
  // The level's far sides are exclusive, so its last column is 99 and its last row 119. Cells
  // there are skipped, and 98 and 118 are the last that can be built.
  level.rect = {0, 0, 100, 120};
  Show({{0, 5}, {1, 0}, {98, 5}, {99, 5}, {5, 119}, {5, 118}, {7, 7}});
  VisibilityMap.Set(8, 8, 16);  // the dilation's scratch bit alone draws nothing
  CTerrainX::BuildCellBatches();
  ASSERT_EQ(TerrainBatchSet.InUse(kTerrainKind), 1u);
  std::vector<std::pair<float, float>> built;
  const CTerrainBatch* batch = TerrainBatchSet.Batch(kTerrainKind, 0);
  // A ground cell takes six vertices and its first is the cell's own corner, so every sixth vertex
  // names a cell. The expected list is in walk order, row by row: (7, 7) comes after (98, 5).
  for (i32 i = 0; i < batch->vertices.GetSize(); i += 6) {
    const TerrainVertex v = VertexOf(kTerrainKind, 0, u32(i));
    built.emplace_back(v.x, v.y);
  }
  EXPECT_EQ(built, (std::vector<std::pair<float, float>>{{1, 0}, {98, 5}, {7, 7}, {5, 118}}));
}

TEST_F(CellBatchBuilderTest, TheKindFollowsTheWaterAroundTheCellAndTheLeastCornerAlpha) {
  // Cell (10, 10) has its corners at 10 and 11 on both axes, while the water check covers the nine
  // points from 9 to 11. Alpha is brightness times 255 cut to a whole number, and 64 is the least
  // that stays opaque. The halves in 64.5 and 63.5 keep float rounding from moving a case across
  // that limit.
  const struct {
    const char* what;
    i32 wetX, wetY;        // -1: no water
    i32 dimX, dimY;        // the grid point whose brightness is lowered
    float brightness;
    u32 kind;
  } cases[] = {
      {"all bright", -1, -1, 10, 10, 1.0f, kTerrainKind},
      {"alpha 64", -1, -1, 11, 11, 64.5f / 255.0f, kTerrainKind},
      {"alpha 63", -1, -1, 11, 11, 63.5f / 255.0f, kBlendedKind},
      {"dim point outside the cell", -1, -1, 12, 12, 0.0f, kTerrainKind},
      {"wet corner of the nine", 9, 9, 10, 10, 1.0f, kUnderwaterKind},
      {"wet point past the nine", 12, 12, 10, 10, 1.0f, kTerrainKind},
  };
  for (const auto& c : cases) {
    // SetUp runs once per test, not once per case, so the water and dimmed light of the last case
    // are cleared here.
    Reset();
    Show({{10, 10}});
    if (c.wetX >= 0) Wet(c.wetX, c.wetY, 100);
    CTerrainX::cellLights[CellIndex(c.dimX, c.dimY)].brightness = c.brightness;
    CTerrainX::BuildCellBatches();
    for (u32 kind : {kTerrainKind, kBlendedKind, kUnderwaterKind}) {
      EXPECT_EQ(TerrainBatchSet.InUse(kind), kind == c.kind ? 1u : 0u) << c.what << " kind " << kind;
    }
    // A cell near water is drawn twice, as underwater ground and as a water surface, so both kinds
    // fill together.
    EXPECT_EQ(TerrainBatchSet.InUse(kWaterKind), c.kind == kUnderwaterKind ? 1u : 0u) << c.what;
  }
}

TEST_F(CellBatchBuilderTest, GroundVerticesCarryPositionLightVectorsTileCornersAndTheDiagonalsSplit) {
  Show({{20, 30}, {21, 30}});
  cellMaps.tileChoice[CellIndex(20, 30)] = 0x8000 | (5u << 9) | 77;  // diagonal, orientation 5
  // The same texture number as the first cell but no diagonal bit and orientation 0. Both cells
  // still share one batch, which is chosen by the texture alone among these bits.
  cellMaps.tileChoice[CellIndex(21, 30)] = 77;
  cellMaps.altitude[CellIndex(21, 31)] = 512;
  CTerrainX::cellLights[CellIndex(20, 30)] = {1.0f, 0.5f, 0.0f, 1.0f};
  // The lighting tables are indexed by column * 256 + row, here 5150. Nine different values below
  // show up any swapped vector or axis.
  const i32 table = 20 * 256 + 30;
  for (i32 k = 0; k < 3; ++k) {
    LightingVectors.first[table][k] = 1.0f + float(k);
    LightingVectors.second[table][k] = 4.0f + float(k);
    LightingVectors.third[table][k] = 7.0f + float(k);
  }
  CTerrainX::BuildCellBatches();
  ASSERT_EQ(TerrainBatchSet.InUse(kTerrainKind), 1u);
  EXPECT_EQ(TerrainBatchSet.TextureIndex(kTerrainKind, 0), 77u);
  // Bit 0 of a corner number is one column right and bit 1 one row down. The diagonal bit splits a
  // cell into corners 0 1 2 and 2 1 3; without it the split is 0 1 3 and 0 3 2. Height 512 is z =
  // 2, and the raised point (21, 31) is corner 3 of the first cell and corner 2 of the second.
  const struct {
    u32 vertex;
    float x, y, z;
    u32 corner;
  } expected[] = {
      {0, 20, 30, 0, 0}, {1, 21, 30, 0, 1}, {2, 20, 31, 0, 2}, {3, 20, 31, 0, 2}, {4, 21, 30, 0, 1}, {5, 21, 31, 2, 3},
      {6, 21, 30, 0, 0}, {7, 22, 30, 0, 1}, {8, 22, 31, 0, 3}, {9, 21, 30, 0, 0}, {10, 22, 31, 0, 3}, {11, 21, 31, 2, 2},
  };
  for (const auto& e : expected) {
    const TerrainVertex v = VertexOf(kTerrainKind, 0, e.vertex);
    EXPECT_EQ(v.x, e.x) << e.vertex;
    EXPECT_EQ(v.y, e.y) << e.vertex;
    EXPECT_EQ(v.z, e.z) << e.vertex;
    EXPECT_EQ(v.s, float(e.corner & 1)) << e.vertex;
    EXPECT_EQ(v.t, float(e.corner >> 1)) << e.vertex;
    const u32 orientation = e.vertex < 6 ? 5 : 0;
    EXPECT_EQ(v.u, TileOrientationTable[orientation][2 * e.corner]) << e.vertex;
    EXPECT_EQ(v.v, TileOrientationTable[orientation][2 * e.corner + 1]) << e.vertex;
  }
  const TerrainVertex first = VertexOf(kTerrainKind, 0, 0);
  // Alpha comes from the brightness, and 0.5 * 255 = 127.5 is cut to 0x7F.
  EXPECT_EQ(first.colour, 0xFFFF7F00u);
  EXPECT_EQ(VertexOf(kTerrainKind, 0, 1).colour, 0xFFFFFFFFu);
  EXPECT_EQ(std::vector<float>(&first.lighting[0][0], &first.lighting[0][0] + 9),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Each triangle's three vertices are indexed in reverse of the order they are stored in.
  EXPECT_EQ(IndicesOf(kTerrainKind, 0), (std::vector<u16>{2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9}));
}

TEST_F(CellBatchBuilderTest, DeepGroundIsDrawnAtTheDepthLimitWithItsFullDepthsFactor) {
  Show({{40, 40}});
  for (i32 y = 39; y <= 42; ++y)
    for (i32 x = 39; x <= 42; ++x) {
      cellMaps.altitude[CellIndex(x, y)] = 2048 - 300;
      Wet(x, y, 2048);
    }
  cellMaps.altitude[CellIndex(41, 41)] = 2048 - 60;  // within the limit: its own height
  // With these values the factor is 1 - depth / 600: 0.5 at depth 300 and 0.9 at depth 60. The
  // height is held at 80 below the surface, but the factor still uses the full 300.
  const float shading[3] = {1.0f / 600.0f, 1.0f, 0.0f};
  CTerrainX::SetUnderwaterShading(shading);
  CTerrainX::BuildCellBatches();
  ASSERT_EQ(TerrainBatchSet.InUse(kUnderwaterKind), 1u);
  for (u32 i = 0; i < 6; ++i) {
    const TerrainVertex v = VertexOf(kUnderwaterKind, 0, i);
    const bool shallow = v.x == 41 && v.y == 41;
    EXPECT_EQ(v.z, shallow ? (2048.0f - 60.0f) / 256.0f : (2048.0f - 80.0f) / 256.0f) << i;
    EXPECT_FLOAT_EQ(v.underwater, shallow ? 0.9f : 0.5f) << i;
  }
  EXPECT_EQ(IndicesOf(kUnderwaterKind, 0), (std::vector<u16>{2, 1, 0, 5, 4, 3}));
  ASSERT_EQ(TerrainBatchSet.InUse(kWaterKind), 1u);
  // A water cell stores only four vertices, and its two triangles share corners 1 and 2.
  EXPECT_EQ(IndicesOf(kWaterKind, 0), (std::vector<u16>{2, 1, 0, 3, 1, 2}));
  for (u32 c = 0; c < 4; ++c) {
    const TerrainVertex v = VertexOf(kWaterKind, 0, c);
    EXPECT_EQ(v.x, float(40 + (c & 1))) << c;
    EXPECT_EQ(v.y, float(40 + (c >> 1))) << c;
    EXPECT_EQ(v.z, 8.0f) << c;
    EXPECT_EQ(v.colour, 0xFF000000u) << c;
    EXPECT_EQ(v.lighting[0][0], 0.0f) << c;
  }
}

// Two water cells share the grid points of their common edge; the ground cell the walk reaches
// after them has no depth factor of theirs.
TEST_F(CellBatchBuilderTest, SharedPointsGiveBothWaterCellsOneDepthAndLaterGroundNone) {
  Show({{40, 40}, {41, 40}, {45, 40}});
  for (i32 y = 39; y <= 41; ++y)
    for (i32 x = 39; x <= 42; ++x) {
      // The depth varies by column only, so the expected value can be worked out from a vertex's
      // x: 510 at the shared column 41, a factor of 0.15.
      cellMaps.altitude[CellIndex(x, y)] = u16(2048 - 100 - 10 * x);
      Wet(x, y, 2048);
    }
  const float shading[3] = {1.0f / 600.0f, 1.0f, 0.0f};
  CTerrainX::SetUnderwaterShading(shading);
  CTerrainX::BuildCellBatches();
  ASSERT_EQ(TerrainBatchSet.InUse(kUnderwaterKind), 1u);
  ASSERT_EQ(TerrainBatchSet.Batch(kUnderwaterKind, 0)->vertices.GetSize(), 12);
  for (u32 i = 0; i < 12; ++i) {
    const TerrainVertex v = VertexOf(kUnderwaterKind, 0, i);
    const float depth = 100.0f + 10.0f * v.x;
    EXPECT_FLOAT_EQ(v.underwater, 1.0f - depth / 600.0f) << i;
    EXPECT_EQ(v.z, (2048.0f - 80.0f) / 256.0f) << i;  // every point past the depth limit
  }
  ASSERT_EQ(TerrainBatchSet.InUse(kTerrainKind), 1u);
  for (u32 i = 0; i < 6; ++i) {
    const TerrainVertex v = VertexOf(kTerrainKind, 0, i);
    EXPECT_EQ(v.underwater, 0.0f) << i;
    EXPECT_EQ(v.z, 0.0f) << i;
  }
}

// Without a render path nothing draws and empties the batches between frames.
TEST_F(CellBatchBuilderTest, EachBuildReplacesTheLastFramesCellsEvenWhenNothingDrewThem) {
  Show({{40, 40}, {41, 40}});
  // Point (41, 41) is a corner of both cells, so one wet point makes both of them water cells.
  Wet(41, 41, 100);
  for (int frame = 0; frame < 3; ++frame) {
    CTerrainX::BuildCellBatches();
    for (u32 kind : {kUnderwaterKind, kWaterKind}) {
      ASSERT_EQ(TerrainBatchSet.InUse(kind), 1u) << frame;
      // Two cells of six indices each. Cells kept from earlier frames would make this 24 and then
      // 36.
      EXPECT_EQ(TerrainBatchSet.Batch(kind, 0)->indices.GetSize(), 12) << frame << " kind " << kind;
    }
  }
}

// The left edge is (column mod tiling) / tiling and the right edge one step further. Column 15
// with tiling 8 runs from 7/8 to 1, not back to 0, which would squeeze the whole texture backwards
// into the cell.
TEST_F(CellBatchBuilderTest, WaterRepeatsItsTextureEveryTilingCellsAndTilingZeroCountsAsOne) {
  const struct {
    u32 tiling;
    i32 column;
    float u0, u1;
  } cases[] = {{8, 15, 7.0f / 8.0f, 1.0f}, {8, 16, 0.0f, 1.0f / 8.0f}, {0, 15, 0.0f, 1.0f}, {1, 16, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    Reset();
    WaterTextureTiling = c.tiling;
    Show({{c.column, 9}});
    Wet(c.column, 9, 100);
    CTerrainX::BuildCellBatches();
    ASSERT_EQ(TerrainBatchSet.InUse(kWaterKind), 1u) << c.tiling << " " << c.column;
    EXPECT_FLOAT_EQ(VertexOf(kWaterKind, 0, 0).u, c.u0) << c.tiling << " " << c.column;
    EXPECT_FLOAT_EQ(VertexOf(kWaterKind, 0, 1).u, c.u1) << c.tiling << " " << c.column;
    const float step = c.tiling == 0 ? 1.0f : 1.0f / float(c.tiling);
    EXPECT_FLOAT_EQ(VertexOf(kWaterKind, 0, 3).v - VertexOf(kWaterKind, 0, 0).v, step);
  }
}

TEST(WaterProximity, PointsOffTheMapAreDry) {
  std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  cellMaps.heightLayer[CellIndex(0, 0)] = 5;
  cellMaps.altitude[CellIndex(1, 1)] = 9;
  cellMaps.heightLayer[CellIndex(1, 1)] = 9;  // level with the ground: dry
  // A point is near water when any of the nine points around it is wet. (1, 1) is dry itself but
  // touches (0, 0), and so does (-1, -1) from off the map; (2, 2) reaches only as far as (1, 1).
  EXPECT_EQ(CTerrainX::IsNearWater(0, 0), 1);
  EXPECT_EQ(CTerrainX::IsNearWater(1, 1), 1);
  EXPECT_EQ(CTerrainX::IsNearWater(2, 2), 0);
  EXPECT_EQ(CTerrainX::IsNearWater(255, 255), 0);
  EXPECT_EQ(CTerrainX::IsNearWater(-1, -1), 1);
  // The maps are global and this test has no fixture, so it clears its own points for the tests
  // that follow.
  cellMaps.heightLayer[CellIndex(0, 0)] = 0;
  cellMaps.heightLayer[CellIndex(1, 1)] = 0;
  cellMaps.altitude[CellIndex(1, 1)] = 0;
}

TEST(LightingVectorTables, RecomputeCellStoresTransposedAndIgnoresPointsOffTheMap) {
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  // Cleared first, so that the 1 expected below can only come from this call.
  LightingVectors.third[3 * 256 + 7][2] = 0.0f;
  CTerrainX::RecomputeCell(3, 7);
  EXPECT_EQ(LightingVectors.third[3 * 256 + 7][2], 1.0f);
  EXPECT_EQ(LightingVectors.first[3 * 256 + 7][0], -1.0f);
  // These two calls have no expectation and need only return. Column 256 would index entry 65543,
  // past the 65536 cells of the map, and u32(-1) is a negative column seen as unsigned.
  CTerrainX::RecomputeCell(256, 7);
  CTerrainX::RecomputeCell(u32(-1), 0);
}

}  // namespace
