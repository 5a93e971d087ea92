// The demo's soldier, one body of seven bones, in the game's own frame on the GL device (software
// rendering) through the shader skin batch and the project's skin effects: seen from the side
// at walk poses 0, 4 and 8 by day, and at pose 4 at night. Against goldens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_skins_fixture.h"
#include "level_view/level_view_scene.h"
#include "mesh/camera.h"
#include "mesh/shader_skin_batch.h"
#include "objects/map_object.h"
#include "platform/gfx_device.h"
#include "support/golden_image.h"
#include "support/source_tree.h"

namespace soldier_golden_test {

constexpr u32 kWalkFirst = 165;  // the soldier's first walk pose, as the demo's moves step it

std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/render_world/goldens/") + name; }

class SoldierGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
    ASSERT_TRUE(demo_skins::InstallOliveTexture());
    soldier = demo_skins::ParseSkin(demo_skins::DemoMeshText("Soldier"), "Meshes\\Soldier.aod");
    ASSERT_NE(soldier.Get(), nullptr);
    ASSERT_NE(dynamic_cast<CShaderSkinBatch*>(soldier->nodeBatch.Get()), nullptr);
  }
  void TearDown() override {
    soldier.Release();
    demo_skins::RemoveOliveTexture();
  }

  level_view::CLevelViewScene scene;
  CRefPtr<CMeshObject> soldier;
};

TEST_F(SoldierGoldenTest, TheSoldierSwingsItsArmsAndLegsAsItWalksByDayAndAtNight) {
  scene.MoveCamera(30, 30);
  CCamera::SetViewPosition(30.5f, 30.5f, 2.5f, 0.0f, 1.35f, 0, 1);
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  CMapObject* shown = scene.AddObject(soldier.Get(), 30.5f, 30.5f, 64);
  ASSERT_NE(shown, nullptr);
  const struct {
    u32 tick;
    u32 pose;
    const char* golden;
  } cases[] = {{0x1800, 0, "soldier_walk0_day.png"},
               {0x1800, 4, "soldier_walk4_day.png"},
               {0x1800, 8, "soldier_walk8_day.png"},
               {0x0100, 4, "soldier_walk4_night.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    scene.SetTick(c.tick);
    shown->animationFrame = u16(kWalkFirst + c.pose);
    scene.DrawGameFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(Golden(c.golden), scene.Capture()));
  }
}

}  // namespace soldier_golden_test
