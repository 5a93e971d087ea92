// The level viewer's picture of the shaped fixture on the GL device (software rendering): by
// day at t = 95.625 and at night, against goldens; and the time key's step; the batch view of
// the same level, every cell through the terrain batch set, against its golden; the terrain's
// own frame of it by day, at night and from the underground layer, against theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_view/level_view_scene.h"
#include "platform/gfx_device.h"
#include "render/render_state.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "terrain/terrain_batch_sets.h"

namespace {

std::string LevelViewGolden(const char* name) {
  return testing_support::SourceTreePath("tests/render/world/goldens/") + name;
}

TEST(LevelViewGolden, TheFixtureByDayAndAtNight) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  struct Case {
    const char* golden;
    u32 tick;
  } cases[] = {{"level_view_day.png", 0x1800}, {"level_view_night.png", 0x0100}};
  for (const Case& c : cases) {
    scene.SetTick(c.tick);
    scene.Smooth(1.0f);
    const level_view::CFrameFigures figures = scene.DrawFrame();
    EXPECT_EQ(figures.drawCalls, 1u) << c.golden;
    EXPECT_GT(figures.triangles, 300u) << c.golden;
    EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden(c.golden), scene.Capture()))
        << c.golden;
  }
  // By night the fog, and so the background, is darker than by day.
  scene.SetTick(0x1800);
  scene.BuildFrame();
  const float dayFog = environmentState.fogColor[2];
  scene.Press('T');
  EXPECT_EQ(scene.Tick(), 0x1800u + level_view::kTimeStep);
  scene.SetTick(0x0100);
  scene.BuildFrame();
  EXPECT_LT(environmentState.fogColor[2], dayFog);
}

TEST(LevelViewGolden, TheBatchViewDrawsEveryCellThroughTheBatchSet) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  scene.SetTick(0x1800);
  scene.Smooth(1.0f);
  const level_view::CFrameFigures figures = scene.DrawBatchFrame();
  EXPECT_EQ(figures.triangles, 2u * 64 * 64);
  EXPECT_EQ(figures.drawCalls, TerrainBatchSet.InUse(kTerrainKind));
  EXPECT_GE(figures.drawCalls, 5u);  // 4096 cells, at most 1000 a batch
  EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden("level_view_batches.png"), scene.Capture()));
}

TEST(LevelViewGolden, TheTerrainFrameByDayAtNightAndUnderground) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  // Underground, the camera stands at the layer's height under the hill's top.
  const struct {
    const char* golden;
    u32 tick;
    bool underground;
    float x, y;
  } cases[] = {{"level_view_terrain_noon.png", 0x1800, false, 30, 30},
               {"level_view_terrain_night.png", 0x0100, false, 30, 30},
               {"level_view_terrain_underground.png", 0x1800, true, 19, 25}};
  for (const auto& c : cases) {
    scene.SetTick(c.tick);
    scene.SetUnderground(c.underground);
    scene.MoveCamera(c.x, c.y);
    scene.Smooth(1.0f);
    const level_view::CFrameFigures figures = scene.DrawTerrainFrame();
    // Ground, underground and water batches: at most 1000 cells each.
    EXPECT_GE(figures.drawCalls, 3u) << c.golden;
    EXPECT_GT(figures.triangles, 2u * 60 * 60) << c.golden;
    EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden(c.golden), scene.Capture())) << c.golden;
  }
}

}  // namespace
