// The cell darkness: the fades towards the view distance and the map's edges, a border width
// without a ramp, the fog of war's weights, the distance curve, smoothing, the dropped black
// pairs, the view-reach flag; the visibility query and the triangle test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "players/hidden_blocks.h"
#include "support/scoped_service.h"
#include "terrain/terrain_view.h"

namespace {

using terrain_view::AimCamera;
using terrain_view::ScopedTerrainView;

class LocalFog : public ICameraPlayer {
 public:
  u16 LocalVisionMask() override { return 0x4; }
};

// Eye straight above (ex, ey); the cells of the rectangle drawn.
class DarknessTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap); }
  void TearDown() override { std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap); }
  static void Draw(i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 x = x0; x <= x1; ++x) {
      for (i32 y = y0; y <= y1; ++y) VisibilityMap.marks[VisibilityIndex(x, y)] = kCellVisible;
    }
    CTerrainX::SetVABRect({x0, y0, x1, y1});
  }
  static float Brightness(i32 x, i32 y) { return CTerrainX::cellLights[CellIndex(x, y)].brightness; }
  ScopedTerrainView view;
};

TEST_F(DarknessTest, FadesTowardsTheViewDistanceAndTheMapEdges) {
  const float f = 255.0f / 7.0f;
  struct Case {
    i32 x, y;
    float eyeX, viewDistance;
    float darkness;
  };
  const Case cases[] = {
      {100, 100, 90.0f, 9.5f, 255.0f},              // D = V + 0.5: black
      {100, 100, 90.0f, 10.0f, 8.0f * f},           // r = 0
      {100, 100, 90.0f, 17.0f, f},                  // D = V - W + 1
      {100, 100, 90.0f, 18.0f, 0.0f},               // r = W: no fade
      {1, 100, 1.0f, 50.0f, 255.0f},                // x = 1: 7 x 255 / 7
      {7, 100, 7.0f, 50.0f, f},                     // the last faded column
      {8, 100, 8.0f, 50.0f, 0.0f},
      {100, 250, 100.0f, 50.0f, 2.0f * f},          // 256 - 250 = 6 < 8
  };
  for (const Case& c : cases) {
    ScopedTerrainView::Clear();
    AimCamera(c.eyeX, float(c.y), 0.0f, 10.0f, 0.0f, 0.0f);
    VisibleCells.viewDistance = c.viewDistance;
    Draw(c.x - 1, c.y - 1, c.x + 1, c.y + 1);
    CTerrainX::ComputeDarkness();
    EXPECT_NEAR(Brightness(c.x, c.y), (255.0f - std::fmin(c.darkness, 255.0f)) / 255.0f, 1e-5f)
        << c.x << ", " << c.y << " V " << c.viewDistance;
  }
}

TEST_F(DarknessTest, ABorderWidthOfZeroOrOneHasNoRamp) {
  for (u32 width : {0u, 1u}) {
    FogBorderWidth = width;
    ScopedTerrainView::Clear();
    AimCamera(90.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f);
    VisibleCells.viewDistance = 10.0f;
    Draw(99, 99, 101, 101);
    CTerrainX::ComputeDarkness();
    EXPECT_FLOAT_EQ(Brightness(100, 100), 1.0f) << width;  // r = 0, inside the view
    EXPECT_FLOAT_EQ(Brightness(101, 100), 0.0f) << width;  // r < 0
    EXPECT_FLOAT_EQ(Brightness(99, 100), 1.0f) << width;
  }
}

TEST_F(DarknessTest, FogOfWarShadesTheBorderOfDarkBlocksInEighths) {
  LocalFog fog;
  testing_support::ScopedService<ICameraPlayer> served(cameraPlayer, fog);
  hiddenBlockMap[0][25][24] = 0x4;  // cells 96..99 x 100..103: dark for the local player
  hiddenBlockMap[1][25][26] = 0x4;  // the underground layer's block at cells 104..107
  hiddenBlockMap[0][25][27] = 0x2;  // another player's bit
  struct Case {
    i32 x, layer;
    i32 n;
  };
  const Case cases[] = {
      {100, 0, 3},  // x mod 4 = 0, clear, left block dark: c + 3l = 3
      {101, 0, 0}, {97, 0, 4 + 4},  // inside the dark block: 4c on both axes
      {99, 0, 1 + 4},               // its right column: c + 3r across, 4c down
      {98, 0, 8}, {103, 0, 0}, {103, 1, 3},  // x mod 4 = 3, right block dark underground
      {108, 0, 0},                             // next to a block hidden from someone else
  };
  for (const Case& c : cases) {
    ScopedTerrainView::Clear();
    AimCamera(float(c.x), 101.0f, 0.0f, 10.0f, 0.0f, 0.0f, c.layer);
    Draw(90, 95, 115, 108);
    CTerrainX::ComputeDarkness();
    const float darkness = std::fmax(0.0f, 255.0f - float(8 - c.n) * 31.875f);
    EXPECT_NEAR(Brightness(c.x, 101), (255.0f - darkness) / 255.0f, 1e-5f) << c.x << " layer " << c.layer;
  }
}

// The blocks past the level's edge count as dark for the edge rule, with or without a fog
// mask of the local player.
TEST_F(DarknessTest, TheLevelsEdgeShadesItsBorderWhateverTheFogMask) {
  class MaskedFog : public ICameraPlayer {
   public:
    explicit MaskedFog(u16 mask) : mask(mask) {}
    u16 LocalVisionMask() override { return mask; }
    u16 mask;
  };
  CLevel level;
  level.rect = {20, 90, 120, 120};
  for (const u16 mask : {u16(0x4), u16(0)}) {
    MaskedFog fog(mask);
    testing_support::ScopedService<ICameraPlayer> served(cameraPlayer, fog);
    ScopedTerrainView::Clear();
    currentWorld = &level;
    AimCamera(20.0f, 101.0f, 0.0f, 10.0f, 0.0f, 0.0f);
    Draw(15, 95, 30, 108);
    CTerrainX::ComputeDarkness();
    currentWorld = nullptr;
    // x mod 4 = 0 beside the level's left edge: c + 3l = 3; y mod 4 = 1 inside: 4c = 0.
    EXPECT_NEAR(Brightness(20, 101), 0.625f, 1e-5f) << "mask " << mask;
    EXPECT_NEAR(Brightness(25, 101), 1.0f, 1e-5f) << "mask " << mask;
  }
}

TEST_F(DarknessTest, TheDistanceCurveDarkensWithTheEyeDistance) {
  const float shading[3] = {2.0f, 1.5f, 10.0f};
  CTerrainX::SetDistanceShading(shading);
  AimCamera(100.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f);
  Draw(95, 95, 115, 105);
  CTerrainX::ComputeDarkness();
  for (i32 x : {100, 104, 110}) {
    const float k = std::pow(float(x - 100), 1.5f) * 2.0f + 10.0f;
    EXPECT_NEAR(Brightness(x, 100), (255.0f - k) / 255.0f, 1e-5f) << x;
  }
}

TEST_F(DarknessTest, SmoothingAveragesTheDarkerCellsInPlace) {
  FogSmoothPasses = 1;
  AimCamera(100.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f);
  Draw(90, 90, 110, 110);
  VisibilityMap.marks[VisibilityIndex(100, 100)] = 0;  // unprocessed: keeps the cleared 0
  CTerrainX::ComputeDarkness();
  // The black cell takes the mean of eight lit neighbours and itself; the cells before it in
  // the scan are full and stay; the one after it sees the new value.
  EXPECT_NEAR(Brightness(100, 100), 8.0f / 9.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Brightness(99, 100), 1.0f);
  EXPECT_FLOAT_EQ(Brightness(101, 101), 1.0f);
}

TEST_F(DarknessTest, ABlackCellStopsBeingDrawnOnlyWithItsBlackDiagonalNeighbour) {
  LocalFog fog;
  testing_support::ScopedService<ICameraPlayer> served(cameraPlayer, fog);
  hiddenBlockMap[0][26][26] = 0x4;  // cells 104..107 x 104..107 black inside
  AimCamera(100.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f);
  Draw(90, 90, 115, 115);
  CTerrainX::ComputeDarkness();
  ASSERT_FLOAT_EQ(Brightness(105, 105), 0.0f);
  EXPECT_EQ(CTerrainX::IsCellVisible(105, 105), 0);  // black with (106, 106)
  EXPECT_EQ(CTerrainX::IsCellVisible(106, 105), 1);  // (107, 106) is shaded, not black
  EXPECT_EQ(CTerrainX::IsCellVisible(103, 103), 1);
}

TEST_F(DarknessTest, TheViewReachFlagSaysWhetherTheFarthestCellIsWellInside) {
  struct Case {
    i32 x1;
    i32 reach;
  };
  for (const Case& c : {Case{140, 1}, Case{146, 1}, Case{147, 0}}) {
    ScopedTerrainView::Clear();
    AimCamera(100.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f);
    Draw(100, 100, c.x1, 100);
    CTerrainX::ComputeDarkness();
    // The farthest drawn cell lies x1 - 100 from the target; V = 50.
    EXPECT_EQ(VisibleCells.viewReach, c.reach) << c.x1;
  }
}

TEST(CursorTestsTest, VisibilityOffTheMapAndTheTriangleTest) {
  ScopedTerrainView view;
  VisibilityMap.marks[VisibilityIndex(255, 0)] = kCellMarkDrawn;
  EXPECT_EQ(CTerrainX::IsCellVisible(255, 0), 1);
  EXPECT_EQ(CTerrainX::IsCellVisible(256, 0), 0);
  EXPECT_EQ(CTerrainX::IsCellVisible(-1, 5), 0);
  const float a[2] = {0.0f, 0.0f}, b[2] = {10.0f, 0.0f}, c[2] = {10.0f, 10.0f};
  struct Case {
    float px, py;
    i32 winding;
    bool clockwise;
    i32 inside;
  };
  const Case cases[] = {{8.0f, 2.0f, 0, true, 1},  {2.0f, 8.0f, 0, true, 0}, {5.0f, 0.0f, 0, true, 1},
                        {10.0f, 10.0f, 0, true, 1}, {8.0f, 2.0f, 0, false, 0}, {8.0f, 2.0f, 1, false, 1},
                        {8.0f, 2.0f, 1, true, 0}};
  for (const Case& k : cases) {
    const float p[2] = {k.px, k.py};
    const i32 got = k.clockwise ? PointInTriangle2D(a, b, c, p, k.winding) : PointInTriangle2D(a, c, b, p, k.winding);
    EXPECT_EQ(got, k.inside) << k.px << ", " << k.py << " winding " << k.winding;
  }
  EXPECT_EQ(PointInTriangle2D(a, b, b, b, 0), 0);  // degenerate
}

}  // namespace
