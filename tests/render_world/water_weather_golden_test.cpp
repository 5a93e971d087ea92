// The water and the weather in the game's frame of the shaped fixture on the GL device (software
// rendering), its valley flooded into a lake: the normal map read back after the first step and
// after 30 more, against the flat start and its golden; the lake at both; and rain and snow over
// the fixture with the scene's fixed seed and pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/weather.h"
#include "gamedata/worlds.h"
#include "level_view/level_view_scene.h"
#include "platform/gfx_device.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "terrain/water_simulation.h"

namespace {

using namespace platform::gfx;

std::string WaterGolden(const char* name) {
  return testing_support::SourceTreePath("tests/render_world/goldens/") + name;
}

// Water over every cell of world 0 whose ground lies below the surface height.
void FloodBelow(u16 surface) {
  const CCellRect& r = worlds[0]->rect;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const i32 cell = CellIndex(x, y);
      if (cellMaps.altitude[cell] < surface)
        cellMaps.heightLayer[cell] = u16((cellMaps.heightLayer[cell] & ~kWaterSurfaceMask) | surface);
    }
}

// The target as the device holds it, read back through a managed copy.
testing_support::RgbImage ReadTarget(u32 index) {
  testing_support::RgbImage image;
  CWaterSimulation* water = WaterSimulationObject;
  if (water == nullptr || water->targetSurfaces[index] == nullptr) return image;
  IGfxTexture* copy = nullptr;
  IGfxSurface* to = nullptr;
  if (renderDevice->CreateTexture(water->width, water->height, 1, 0, kFormatX8R8G8B8, kPoolManaged, &copy) != kGfxOk)
    return image;
  GfxLockedRect locked;
  if (copy->GetSurfaceLevel(0, &to) == kGfxOk &&
      renderDevice->CopyRects(water->targetSurfaces[index], nullptr, 0, to, nullptr) == kGfxOk &&
      copy->LockRect(0, &locked, nullptr, kLockReadOnly) == kGfxOk) {
    image.width = water->width;
    image.height = water->height;
    for (u32 y = 0; y < image.height; ++y)
      for (u32 x = 0; x < image.width; ++x) {
        const u32 p = static_cast<const u32*>(locked.bits)[y * (u32(locked.pitch) / 4) + x];
        image.rgb.insert(image.rgb.end(), {u8(p >> 16), u8(p >> 8), u8(p)});
      }
    copy->UnlockRect(0);
  }
  if (to != nullptr) to->Release();
  copy->Release();
  return image;
}

u32 DistinctPixels(const testing_support::RgbImage& image) {
  std::vector<u32> seen;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    seen.push_back(u32(image.rgb[i]) << 16 | u32(image.rgb[i + 1]) << 8 | image.rgb[i + 2]);
  std::sort(seen.begin(), seen.end());
  return u32(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class WaterWeatherGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << GlUnavailableReason();
    ASSERT_NE(WaterSimulationObject, nullptr);
    ASSERT_TRUE(WaterSimulationObject->HasTargets());
    scene.SetTick(0x1800);
  }
  void TearDown() override { std::fill(std::begin(cellMaps.cover), std::end(cellMaps.cover), u8(0)); }
  level_view::CLevelViewScene scene;
};

TEST_F(WaterWeatherGoldenTest, TheLakeRipplesAsTheNormalMapMovesOnFromTheFirstStep) {
  FloodBelow(kEmptyGroundHeight);
  scene.MoveCamera(44, 40);
  scene.Smooth(1.0f);
  scene.DrawGameFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(WaterGolden("water_lake_first_step.png"), scene.Capture()));
  const testing_support::RgbImage first = ReadTarget(6);
  ASSERT_EQ(first.width, 256u);
  scene.RunWater(2000);
  scene.DrawGameFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(WaterGolden("water_lake_30_steps.png"), scene.Capture()));
  const testing_support::RgbImage later = ReadTarget(6);
  EXPECT_NE(later.rgb, first.rgb);
  EXPECT_GT(DistinctPixels(later), 8u) << "not a flat image";
  EXPECT_TRUE(testing_support::MatchesGolden(WaterGolden("water_normal_map_30_steps.png"), later));
}

// Setting a target resets the viewport to all of it: a step in the middle of a frame whose view
// leaves room for the interface bar must hand the view's viewport back, or the water drawn after
// it lands where the ground is not and vanishes under it on every frame that ran a step.
TEST_F(WaterWeatherGoldenTest, AStepHandsBackTheViewportOfTheFramesView) {
  const GfxViewport view{0, 0, 640, 400, 0.0f, 1.0f};
  ASSERT_EQ(renderDevice->BeginScene(), kGfxOk);
  ASSERT_EQ(renderDevice->SetViewport(&view), kGfxOk);
  scene.RunWater(500);
  EXPECT_GT(WaterSimulationObject->Step(), 0);
  GfxViewport after;
  ASSERT_EQ(renderDevice->GetViewport(&after), kGfxOk);
  renderDevice->EndScene();
  EXPECT_EQ(after, view);
}

TEST_F(WaterWeatherGoldenTest, RainStreaksAndSnowflakesFallOverTheVisibleCells) {
  std::fill(std::begin(cellMaps.cover), std::end(cellMaps.cover), u8(255));
  worlds[0]->wind[0] = 6;
  worlds[0]->wind[1] = 2;
  const struct {
    u8 type;
    const char* golden;
  } cases[] = {{kWeatherRain, "weather_rain.png"}, {kWeatherSnow, "weather_snow.png"}};
  // The fixture's environment names no weather colours: the demo's.
  const float colours[4][4] = {{0.55f, 0.6f, 0.75f, 191}, {0.4f, 0.45f, 0.6f, 0}, {1, 1, 1, 235}, {0.85f, 0.9f, 1, 150}};
  float* const into[4] = {environmentState.rainDropColor, environmentState.rainDropEndColor,
                          environmentState.snowflakeColor, environmentState.snowflakeEndColor};
  for (u32 i = 0; i < 4; ++i) std::copy_n(colours[i], 4, into[i]);
  scene.MoveCamera(30, 30);
  for (const auto& c : cases) {
    worlds[0]->weather.typeCounts[kWeatherRain] = c.type == kWeatherRain ? 1 : 0;
    worlds[0]->weather.typeCounts[kWeatherSnow] = c.type == kWeatherSnow ? 1 : 0;
    for (i32 frame = 0; frame < 12; ++frame) {
      scene.Smooth(1.0f);
      scene.DrawGameFrame(frame == 11);
    }
    EXPECT_TRUE(testing_support::MatchesGolden(WaterGolden(c.golden), scene.Capture())) << c.golden;
  }
  worlds[0]->weather.typeCounts[kWeatherRain] = worlds[0]->weather.typeCounts[kWeatherSnow] = 0;
  worlds[0]->wind[0] = worlds[0]->wind[1] = 0;
}

}  // namespace
