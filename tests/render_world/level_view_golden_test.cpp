// The level viewer's picture of the shaped fixture on the GL device (software rendering): by
// day at t = 95.625 and at night, against goldens; and the time key's step; the batch view of
// the same level, every cell through the terrain batch set, against its golden; the terrain's
// own frame of it by day, at night and from the underground layer, against theirs; and the
// game's own frame of it, the main view alone and with a secondary view in its corner, and with
// objects of the fixture meshes standing in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_view/level_view_scene.h"
#include "mesh/mesh_object.h"
#include "mesh/node_batch.h"
#include "platform/gfx_device.h"
#include "render/render_state.h"
#include "support/fixture_meshes.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "terrain/terrain_batch_sets.h"

namespace {

std::string LevelViewGolden(const char* name) {
  return testing_support::SourceTreePath("tests/render_world/goldens/") + name;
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
    // The culling keeps the cells within the view distance: over a thousand of the 64 x 64.
    EXPECT_GT(figures.triangles, 2u * 1000) << c.golden;
    EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden(c.golden), scene.Capture())) << c.golden;
  }
}

// The secondary view draws first and is kept from the main view, which draws over the rest of
// the screen: outside the secondary view's rectangle the picture is the main view's alone.
TEST(LevelViewGolden, TheGameFrameAloneAndWithASecondaryView) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  scene.SetTick(0x1800);
  scene.MoveCamera(30, 30);
  scene.Smooth(1.0f);
  const level_view::CFrameFigures alone = scene.DrawGameFrame();
  // Ground, underground and water batches: at most 1000 cells each.
  EXPECT_GE(alone.drawCalls, 3u);
  const testing_support::RgbImage mainOnly = scene.Capture();
  EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden("game_frame_main_view.png"), mainOnly));

  const i32 corner[4] = {400, 20, 620, 180};
  scene.AddSecondaryView(corner, 12, 48);
  scene.Smooth(1.0f);
  const level_view::CFrameFigures both = scene.DrawGameFrame();
  EXPECT_GT(both.drawCalls, alone.drawCalls);
  const testing_support::RgbImage twoViews = scene.Capture();
  EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden("game_frame_two_views.png"), twoViews));
  i32 changedInside = 0, changedOutside = 0;
  for (u32 y = 0; y < level_view::kViewHeight; ++y)
    for (u32 x = 0; x < level_view::kViewWidth; ++x) {
      const bool inside = i32(x) >= corner[0] && i32(x) < corner[2] && i32(y) >= corner[1] && i32(y) < corner[3];
      bool changed = false;
      for (u32 c = 0; c < 3; ++c) changed = changed || mainOnly.At(x, y)[c] != twoViews.At(x, y)[c];
      if (changed) ++(inside ? changedInside : changedOutside);
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, (corner[2] - corner[0]) * (corner[3] - corner[1]) / 4);

  // Without it the frame is the main view's again.
  scene.RemoveSecondaryViews();
  EXPECT_EQ(scene.DrawGameFrame().drawCalls, alone.drawCalls);
  EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden("game_frame_main_view.png"), scene.Capture()));
}

// Two tanks, one turned a quarter, before a building: each object's mesh is drawn where the
// object stands, over the terrain of the main view's golden, lit like the ground of its cell (no
// terrain light shines there: the sun and the ambient light faded with the cell's brightness).
TEST(LevelViewGolden, TheGameFrameDrawsTheObjectsMeshes) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  scene.SetTick(0x1800);
  scene.MoveCamera(30, 30);
  scene.Smooth(1.0f);
  scene.DrawGameFrame();
  const testing_support::RgbImage ground = scene.Capture();
  CRefPtr<CMeshObject> tank, building;
  tank.Attach(new CMeshObject);
  building.Attach(new CMeshObject);
  testing_support::BuildFixtureTank(*tank);
  testing_support::BuildFixtureBuilding(*building);
  BuildNodeBatch(*tank, 0);
  BuildNodeBatch(*building, 0);
  scene.AddObject(tank.Get(), 29.0f, 30.0f, 0);
  scene.AddObject(tank.Get(), 32.0f, 31.0f, 64);
  scene.AddObject(building.Get(), 30.0f, 34.0f, 0);
  scene.DrawGameFrame();
  const testing_support::RgbImage objects = scene.Capture();
  EXPECT_TRUE(testing_support::MatchesGolden(LevelViewGolden("game_frame_objects.png"), objects));
  i32 changed = 0;
  for (u32 y = 0; y < level_view::kViewHeight; ++y)
    for (u32 x = 0; x < level_view::kViewWidth; ++x)
      for (u32 c = 0; c < 3; ++c)
        if (ground.At(x, y)[c] != objects.At(x, y)[c]) {
          ++changed;
          break;
        }
  EXPECT_GT(changed, 2000);
}

}  // namespace
