// The terrain lights: the point light's window and cut-off, maximum against sum, the skipped
// bridge cells, the ground, line and tunnel head lights; the light queries and the packed
// colour; the water's-edge test.
#include <gtest/gtest.h>

#include "gamedata/cell_word.h"
#include "terrain/terrain_view.h"
#include "terrain/tunnels.h"

namespace {

using terrain_view::ScopedTerrainView;

// Checks the light table that CTerrainX fills and the queries that read it. Each test starts with
// a ScopedTerrainView, which sizes and empties cellLights and the maps, then adds lights at
// positions of 256 units per cell and reads single records through this helper. Lights pile up in
// the table, so a test that needs a fresh start calls Clear() between cases. Line lights also
// depend on VisibleCells.areaCopy, which has to be set before they are added.
const CCellLight& Light(i32 x, i32 y) { return CTerrainX::cellLights[CellIndex(x, y)]; }
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};

TEST(TerrainLightsTest, APointLightAtTheOriginReachesColumnsAndRowsZeroToSix) {
  ScopedTerrainView view;
  CTerrainX::AddPointLight(0, 0, 0, kWhite);
  for (i32 y = 0; y < 9; ++y) {
    for (i32 x = 0; x < 9; ++x) {
      // Within the window only the cut-off below 0.05 leaves a cell dark: d = 256 x 4.36.
      const bool inWindow = x <= 6 && y <= 6;
      // The expected distance is the longer side plus half the shorter, not the true root. Cell
      // (3, 2) gets 3 + 1 = 4 and 1 / 17 = 0.059, so it is lit; (3, 3) gets 4.5 and 1 / 21.25 =
      // 0.047, so it is dark although it lies inside the window.
      const i32 a = std::max(x, y) * 256, b = std::min(x, y) * 256;
      const float d = float(a + b / 2) / 256.0f;
      const bool bright = inWindow && 1.0f / (d * d + 1.0f) >= 0.05f;
      EXPECT_EQ(Light(x, y).r > 0.0f, bright) << x << ", " << y;
    }
  }
  EXPECT_FLOAT_EQ(Light(0, 0).g, 1.0f);
  EXPECT_EQ(Light(0, 0).brightness, 0.0f);  // the lights write colour only
}

TEST(TerrainLightsTest, TheCutOffLiesBetweenDistances1115And1116) {
  ScopedTerrainView view;
  struct Case {
    i32 height;
    bool lit;
  };
  for (const Case& c : {Case{1115, true}, Case{1116, false}}) {
    // Point lights keep the larger value, so without this the light of the first case would still
    // stand in the second.
    ScopedTerrainView::Clear();
    CTerrainX::AddPointLightRgb(10 * 256, 10 * 256, c.height, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Light(10, 10).r > 0.0f, c.lit) << c.height;
    if (c.lit) {
      EXPECT_NEAR(Light(10, 10).b, 0.0501f, 0.0001f);
    }
  }
}

TEST(TerrainLightsTest, PointLightsKeepTheMaximumAndLineLightsAdd) {
  ScopedTerrainView view;
  const float red[3] = {0.5f, 0.0f, 0.0f};
  const float blue[3] = {0.0f, 0.0f, 0.5f};
  CTerrainX::AddPointLight(40 * 256, 40 * 256, 0, red);
  // The same light again leaves red at 0.5; a sum would give 1.0. The ground light uses blue so
  // that the two results stay apart.
  CTerrainX::AddPointLight(40 * 256, 40 * 256, 0, red);
  CTerrainX::AddGroundLight(40 * 256, 40 * 256, blue, 2.0f);
  EXPECT_FLOAT_EQ(Light(40, 40).r, 0.5f);
  EXPECT_FLOAT_EQ(Light(40, 40).b, 0.5f);  // 2 / (1 + 1) for the cell one cell below the light
  // Line lights write only inside this area, so it is opened to the whole map first.
  VisibleCells.areaCopy = {0, 0, 255, 255};
  // The line runs 64 / 256 = a quarter of a cell past row 20, so row 20 gets 0.75 of the colour
  // and row 21 gets 0.25. Adding it twice doubles both: 0.6 and 0.2.
  for (i32 n = 0; n < 2; ++n) CTerrainX::AddLineLight(10 * 256, 20 * 256 + 64, 20 * 256, 20 * 256 + 64, 0.4f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(Light(15, 20).r, 2.0f * 0.4f * 0.75f);
  EXPECT_FLOAT_EQ(Light(15, 21).r, 2.0f * 0.4f * 0.25f);
  EXPECT_EQ(Light(15, 22).r, 0.0f);
  EXPECT_EQ(Light(21, 20).r, 0.0f);
  // A steep segment walks its rows; one of a single point adds nothing.
  CTerrainX::AddLineLight(60 * 256 + 128, 70 * 256, 60 * 256 + 128, 60 * 256, 0.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(Light(60, 65).g, 0.5f);
  EXPECT_FLOAT_EQ(Light(61, 65).g, 0.5f);
  CTerrainX::AddLineLight(90 * 256, 90 * 256, 90 * 256, 90 * 256, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(Light(90, 90).r, 0.0f);
}

TEST(TerrainLightsTest, LinesStayInsideTheVisibleAreaCopy) {
  ScopedTerrainView view;
  // Both ends of the area count as inside: columns 12 and 14 are lit, 11 and 15 are not. The line
  // lies exactly on row 20, which therefore gets the full 1.0.
  VisibleCells.areaCopy = {12, 0, 14, 255};
  CTerrainX::AddLineLight(10 * 256, 20 * 256, 20 * 256, 20 * 256, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Light(11, 20).r, 0.0f);
  EXPECT_FLOAT_EQ(Light(12, 20).r, 1.0f);
  EXPECT_FLOAT_EQ(Light(14, 20).r, 1.0f);
  EXPECT_EQ(Light(15, 20).r, 0.0f);
}

TEST(TerrainLightsTest, BridgeCellsTakeNoSurfaceLightButTheTunnelHeadLight) {
  ScopedTerrainView view;
  cellMaps.cellWords[CellIndex(50, 50)] = WithCellKind(0, kCellKindBridge);
  VisibleCells.areaCopy = {0, 0, 255, 255};
  CTerrainX::AddPointLight(50 * 256, 50 * 256, 0, kWhite);
  CTerrainX::AddGroundLight(50 * 256, 50 * 256, kWhite, 1.0f);
  CTerrainX::AddLineLight(45 * 256, 50 * 256, 55 * 256, 50 * 256, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(Light(50, 50).r, 0.0f);
  // The neighbour shows that the lights did run. The line alone gives exactly 1.0 there, so a
  // larger value needs one of the other two as well.
  EXPECT_GT(Light(51, 50).r, 1.0f);
  // Only this light writes to a bridge cell: 1 / (1 + 1) = 0.5 at its own position.
  AddTunelHeadLight(50 * 256, 50 * 256, kWhite, 1.0f);
  EXPECT_FLOAT_EQ(Light(50, 50).r, 0.5f);
}

TEST(TerrainLightsTest, QueriesReadTheRecordAndLeaveOutputsAloneOffTheMap) {
  ScopedTerrainView view;
  CTerrainX::cellLights[CellIndex(3, 4)] = {1.0f, 0.5f, 0.0f, 1.0f};
  EXPECT_EQ(CTerrainX::GetCellLightColour(3, 4), 0xFFFF7F00u);
  EXPECT_EQ(CTerrainX::GetCellLightColour(256, 4), 0u);
  EXPECT_EQ(CTerrainX::GetCellLightColour(3, -1), 0u);
  float r = 9.0f, g = 9.0f, b = 9.0f, brightness = 9.0f;
  // GetCellLight takes cell numbers, while GetLightAt and GetBrightnessAt take units of 256 per
  // cell. The -1 is a single unit off the map and must not be rounded into cell 0; 256 * 256 is
  // the first unit past the last row. The sum 4 x 9 = 36 shows that nothing was written.
  CTerrainX::GetCellLight(&r, &g, &b, &brightness, 256, 0);
  CTerrainX::GetLightAt(&r, &g, &b, &brightness, -1, 0);
  CTerrainX::GetBrightnessAt(&brightness, 0, 256 * 256);
  EXPECT_EQ(r + g + b + brightness, 36.0f);
  // Any position inside a cell reads that cell's record unchanged, with no blending towards the
  // next one even at offset 255.
  CTerrainX::GetLightAt(&r, &g, &b, &brightness, 3 * 256 + 255, 4 * 256 + 1);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(b, 0.0f);
  // Set back to zero because GetLightAt was handed this variable too; the 1.0 below can then come
  // only from GetBrightnessAt.
  brightness = 0.0f;
  CTerrainX::GetBrightnessAt(&brightness, 3 * 256, 4 * 256);
  EXPECT_EQ(brightness, 1.0f);
}

TEST(TerrainLightsTest, NearWaterLooksAtTheNineGridPointsAndTakesTheMapEdgeAsDry) {
  ScopedTerrainView view;
  terrain_view::FillAltitude(100);
  // The top three bits are not height, so the water stands at 101, one unit above the ground at
  // 100. Point (11, 11) is within one step of (10, 10) and (12, 12), but (13, 12) looks only at
  // columns 12 to 14.
  cellMaps.heightLayer[CellIndex(11, 11)] = 0xE000 | 101;
  EXPECT_EQ(CTerrainX::IsNearWater(10, 10), 1);  // only the corner (x + 1, y + 1) is wet
  EXPECT_EQ(CTerrainX::IsNearWater(12, 12), 1);
  EXPECT_EQ(CTerrainX::IsNearWater(13, 12), 0);
  cellMaps.heightLayer[CellIndex(11, 11)] = 0xE000 | 100;  // at the ground: dry
  EXPECT_EQ(CTerrainX::IsNearWater(10, 10), 0);
  cellMaps.heightLayer[CellIndex(0, 255)] = 200;
  EXPECT_EQ(CTerrainX::IsNearWater(0, 255), 1);
  // The position itself is off the map, but its neighbour (0, 255) is on it and wet.
  EXPECT_EQ(CTerrainX::IsNearWater(-1, 256), 1);
  // Coordinates must not wrap round: the neighbour (256, -1) would turn into the wet point (0,
  // 255).
  EXPECT_EQ(CTerrainX::IsNearWater(255, 0), 0);
}

}  // namespace
