// Rain and snow over a flat world seen by one camera: the wanted counts from the cloud bytes,
// the build-up of one particle per cell and frame, the records kept when the rectangle moves,
// surplus particles vanishing, the streak and flake shapes, and a world without weather.
#include "terrain/weather_particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "../mesh/camera_fixture.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/weather.h"
#include "render/color_values.h"
#include "render/frame_statistics.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

namespace {

// p is indexed by vertex, then by axis. Vertex 0 is the head of a rain streak or the corner of a
// flake from which its sides are measured.
struct Triangle {
  float p[3][3];
  float headAlpha;
};
// A global because the driver takes a plain function pointer, which cannot carry a fixture with
// it. It grows over frames until a test clears it.
std::vector<Triangle> drawn;

// Stands in for the driver's triangle call. The coordinates are copied because the caller's arrays
// need not live longer than the call; of the colours, just the first vertex's alpha is kept.
void RecordTriangle(const float* p0, const CColor* c0, float, float, const float* p1, const CColor*, float, float,
                    const float* p2, const CColor*, float, float) {
  Triangle t{};
  for (i32 k = 0; k < 3; ++k) {
    t.p[0][k] = p0[k];
    t.p[1][k] = p1[k];
    t.p[2][k] = p2[k];
  }
  t.headAlpha = c0->alpha;
  drawn.push_back(t);
}

class WeatherParticlesTest : public CameraWorldTest {
 protected:
  void SetUp() override {
    CameraWorldTest::SetUp();
    SelectScreenView();
    // A fatal assertion in a helper returns from that helper alone, so SetUp has to look for it
    // and stop before it uses a world that may not be there.
    if (HasFatalFailure()) return;
    currentWorld = world;
    deviceScreen.width = 1024;
    deviceScreen.height = 768;
    ColorFullValue = 255.0f;
    CurrentFrameRate = 20.0f;
    // The driver entries that the weather drawing calls are replaced, so no real renderer is
    // needed. Lambdas without captures convert to the plain function pointers stored here.
    RenderDriver.RenderDrawTriangleRgba = RecordTriangle;
    RenderDriver.RenderUnbindTexture = [](void*) {};
    RenderDriver.RenderSetAlphaBlend = [] { return platform::gfx::kGfxOk; };
    RenderDriver.RenderDisableBlend = [] { return platform::gfx::kGfxOk; };
    // Rain and snow get the same colour. The alpha of 200 is what the streak test later expects at
    // a streak's head.
    for (float* c : {environmentState.rainDropColor, environmentState.snowflakeColor}) {
      c[0] = c[1] = c[2] = 0.8f;
      c[3] = 200.0f;
    }
    ResetWeatherViews();
    drawn.clear();
    // A fixed seed makes the random particle positions the same in each run.
    CrtSeed(7);
    // Ten by ten cells, as the upper bounds are exclusive. The counts of 100 records and 10
    // reassigned cells in the tests come from this size.
    SetRect(24, 24, 34, 34);
  }
  // Nearly everything set up here is global, so it is put back to its default before the base
  // class takes down the world.
  void TearDown() override {
    std::fill(std::begin(cellMaps.cover), std::end(cellMaps.cover), u8(0));
    ResetWeatherViews();
    RenderDriver = CRenderDriver();
    deviceScreen = CDeviceScreen();
    ColorFullValue = 0.0f;
    environmentState = CEnvironmentState();
    DrawRain = DrawSnow = 1;
    CTerrainX::SetVABRect(CVisibleArea());
    CameraWorldTest::TearDown();
  }
  static void SetRect(i32 x0, i32 y0, i32 x1, i32 y1) { CTerrainX::SetVABRect({x0, y0, x1, y1}); }
  static void Cover(u8 value) { std::fill(std::begin(cellMaps.cover), std::end(cellMaps.cover), value); }
  // A non-zero count for the type is what makes the weather present in the world.
  void Rain(bool on) { world->weather.typeCounts[kWeatherRain] = on ? 1 : 0; }
  void Snow(bool on) { world->weather.typeCounts[kWeatherSnow] = on ? 1 : 0; }
  static WeatherView& View() { return WeatherViews[0]; }
  // The record of each cell of the view's rectangle.
  static std::map<std::pair<i32, i32>, u32> Records() {
    std::map<std::pair<i32, i32>, u32> records;
    // The index table is stored row by row over the rectangle: in one starting at (24, 24) and 10
    // wide, cell (25, 26) is entry 2 * 10 + 1 = 21.
    const WeatherRect& r = View().rect;
    for (i32 x = r.x0; x < r.x1; ++x)
      for (i32 y = r.y0; y < r.y1; ++y) records[{x, y}] = View().cellIndex[(y - r.y0) * (r.x1 - r.x0) + (x - r.x0)];
    return records;
  }
};

// The expected values are the cover byte divided by 17 and rounded down: 255 gives 15, 128 gives 7
// and 16 gives 0.
TEST(WeatherCounts, TheCloudByteGivesAtMostFifteenParticles) {
  const struct {
    u8 cover;
    u32 wanted;
  } cases[] = {{255, 15}, {17, 1}, {16, 0}, {0, 0}, {128, 7}};
  for (const auto& c : cases) {
    cellMaps.cover[BlockIndex(2, 3)] = c.cover;
    // A cover block is four cells wide, so cell (11, 13) reads the byte of block (2, 3).
    EXPECT_EQ(WantedWeatherParticles(8 + 3, 12 + 1), c.wanted) << u32(c.cover);
  }
  // This test has no fixture to clean up after it, so it clears the shared byte itself. The two
  // calls below lie just outside the map and must give 0.
  cellMaps.cover[BlockIndex(2, 3)] = 0;
  EXPECT_EQ(WantedWeatherParticles(-1, 0), 0u);
  EXPECT_EQ(WantedWeatherParticles(0, 256), 0u);
}

// The expected sides fit the larger absolute distance plus half the smaller, held between 2 and 6:
// (3, 2) gives 3 + 1 = 4, (-4, 1) gives 4.5, and (0.5, 0.5) gives 0.75, raised to 2.
TEST(WeatherCounts, AFlakeIsTwoToSixPixelsAndNothingBehindTheEye) {
  const struct {
    float dx, dy, side;
  } cases[] = {{1, 0, 2}, {10, 0, 6}, {0, -3, 3}, {3, 2, 4}, {0.5f, 0.5f, 2}, {-4, 1, 4.5f}};
  for (const auto& c : cases) EXPECT_EQ(SnowflakeSide(c.dx, c.dy), c.side) << c.dx << " " << c.dy;
  // A NaN must come through and not be turned into one of the limits.
  EXPECT_TRUE(std::isnan(SnowflakeSide(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

TEST_F(WeatherParticlesTest, EachCellGainsOneParticleAFrameUpToItsWantedCount) {
  Cover(255);
  Rain(true);
  // Two frames more than the 15 wanted, to show that the count stops there.
  for (u32 frame = 1; frame <= 17; ++frame) {
    drawn.clear();
    CTerrainX::RenderRain();
    u32 total = 0;
    for (const auto& [cell, record] : Records()) {
      const WeatherCell& c = View().pool[i32(record)];
      EXPECT_EQ(c.cellX, cell.first);
      EXPECT_EQ(c.cellY, cell.second);
      ASSERT_EQ(c.count, std::min(frame, 15u)) << frame;
      total += c.count;
    }
    EXPECT_GT(drawn.size(), 0u);
    // A particle gives at most one triangle, and those out of sight give none, so the count of
    // particles is an upper limit.
    EXPECT_LE(drawn.size(), total);
  }
  // A streak: the head, one pixel to its right, and the tail where the drop was.
  for (const Triangle& t : drawn) {
    EXPECT_EQ(t.p[1][0], t.p[0][0] + 1.0f);
    EXPECT_EQ(t.p[1][1], t.p[0][1]);
    EXPECT_EQ(t.headAlpha, 200.0f);
  }
}

TEST_F(WeatherParticlesTest, AMovedRectangleKeepsTheRecordsOfTheCellsItStillCovers) {
  Cover(255);
  Rain(true);
  // A few frames give the records counts and heights that a freshly assigned record would not be
  // likely to match.
  for (i32 frame = 0; frame < 5; ++frame) CTerrainX::RenderRain();
  const auto before = Records();
  std::map<u32, WeatherCell> kept;
  for (const auto& [cell, record] : before) kept[record] = View().pool[i32(record)];
  // The second move starts from the rectangle left by the first, so both a new column and a new
  // row are tested on live data.
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
    const WeatherRect r = View().rect;
    const auto previous = Records();
    // Copies of the records, not references, since the update may overwrite the pool entries.
    std::map<u32, WeatherCell> records;
    for (const auto& [cell, record] : previous) records[record] = View().pool[i32(record)];
    SetRect(r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy);
    // Called directly and not through RenderRain, so no particle falls in between and the heights
    // can be compared exactly.
    CTerrainX::UpdateWeatherCells();
    u32 reassigned = 0;
    for (const auto& [cell, record] : Records()) {
      const auto old = previous.find(cell);
      // A cell covered before and after must keep its very record. A cell that has just come in
      // takes over the record of one that left, which is why the pool stays at 100.
      if (old != previous.end()) {
        ASSERT_EQ(record, old->second) << cell.first << "," << cell.second;
        const WeatherCell& c = View().pool[i32(record)];
        EXPECT_EQ(c.count, records[record].count);
        EXPECT_EQ(c.particles[0].z, records[record].particles[0].z);
      } else {
        ++reassigned;
        EXPECT_EQ(View().pool[i32(record)].cellX, cell.first);
        EXPECT_EQ(View().pool[i32(record)].cellY, cell.second);
      }
    }
    EXPECT_EQ(reassigned, 10u) << "one row or column of ten cells";
    EXPECT_EQ(View().pool.GetSize(), 100);
  }
}

TEST_F(WeatherParticlesTest, SurplusParticlesVanishAsTheyLeaveOrLand) {
  Cover(255);
  Rain(true);
  for (i32 frame = 0; frame < 20; ++frame) CTerrainX::RenderRain();
  // The wanted count drops from 15 to 17 / 17 = 1, leaving 14 surplus particles in each cell.
  Cover(17);
  std::map<u32, u32> counts;
  for (const auto& [cell, record] : Records()) counts[record] = View().pool[i32(record)].count;
  for (i32 frame = 0; frame < 400; ++frame) {
    CTerrainX::RenderRain();
    // The reference lets each frame's count become the limit for the next, so a count that rises
    // again at any frame fails.
    for (auto& [record, count] : counts) {
      const u32 now = View().pool[i32(record)].count;
      ASSERT_LE(now, count) << "frame " << frame;
      count = now;
    }
  }
  for (const auto& [record, count] : counts) EXPECT_EQ(count, 1u);
}

TEST_F(WeatherParticlesTest, SnowflakesAreSmallTrianglesOfTwoToSixPixels) {
  Cover(255);
  Snow(true);
  for (i32 frame = 0; frame < 10; ++frame) CTerrainX::RenderSnow();
  ASSERT_FALSE(drawn.empty());
  for (const Triangle& t : drawn) {
    // The flake is a right-angled triangle with equal legs: vertex 1 lies to the right of vertex 0
    // and vertex 2 below or above it by the same length.
    const float side = t.p[1][0] - t.p[0][0];
    EXPECT_GE(side, 2.0f);
    EXPECT_LE(side, 6.0f);
    EXPECT_EQ(t.p[2][1] - t.p[0][1], side);
    EXPECT_GT(t.p[0][2], 0.0f);
    EXPECT_LT(t.p[0][2], 1.0f);
  }
}

TEST_F(WeatherParticlesTest, WithoutWeatherOrItsSwitchNothingIsDrawnOrUpdated) {
  Cover(255);
  // The first case has no weather with both switches on; the others have weather with its own
  // switch off. The pool must stay empty as well, so the cell update is skipped along with the
  // drawing.
  const struct {
    bool rain, snow;
    i32 drawRain, drawSnow;
  } cases[] = {{false, false, 1, 1}, {true, false, 0, 1}, {false, true, 1, 0}};
  for (const auto& c : cases) {
    Rain(c.rain);
    Snow(c.snow);
    DrawRain = c.drawRain;
    DrawSnow = c.drawSnow;
    CTerrainX::RenderRain();
    CTerrainX::RenderSnow();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(View().pool.GetSize(), 0) << "no cell updated";
  }
  // With no world there is no weather to look up, and the call must return without reading through
  // the pointer.
  currentWorld = nullptr;
  CTerrainX::RenderRain();
  EXPECT_TRUE(drawn.empty());
}

}  // namespace
