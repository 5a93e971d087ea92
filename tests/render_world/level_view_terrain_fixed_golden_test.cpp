// The terrain on a device that acts like a T&L card without vertex shaders: the fixture level
// through the fixed-function path, lit by the day cycle's sun through the device's lighting,
// by day and at dusk, against goldens.
#include <gtest/gtest.h>
#include <string>

#include "level_view/level_view_scene.h"
#include "platform/gfx_device.h"
#include "render/render_device.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "without_vertex_shaders.h"
#include "terrain/fixed_terrain_path.h"
#include "terrain/terrain_core.h"

namespace {

TEST(FixedPathGolden, TheFixtureLevelByDayAndAtDusk) {
  testing_support::WithoutVertexShaders noShaders;
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  EXPECT_EQ(terrainPathFlags[0], 0u);  // the fixed path is chosen
  const struct {
    const char* golden;
    u32 tick;
  } cases[] = {{"fixed_path_day.png", 0x1800}, {"fixed_path_dusk.png", 0x2C00}};
  for (const auto& c : cases) {
    scene.SetTick(c.tick);
    scene.MoveCamera(30, 30);
    scene.Smooth(1.0f);
    const level_view::CFrameFigures figures = scene.DrawTerrainFrame();
    EXPECT_EQ(CTerrainX::renderPath.init, FixedTerrainPath.init) << c.golden;
    // Chunks of 8 x 8 cells around the camera, drawn once a frame.
    EXPECT_GE(figures.drawCalls, 4u) << c.golden;
    EXPECT_GT(figures.triangles, 2u * 1000) << c.golden;
    EXPECT_TRUE(testing_support::MatchesGolden(
        testing_support::SourceTreePath("tests/render_world/goldens/") + c.golden, scene.Capture()))
        << c.golden;
  }
}

}  // namespace
