// The demo's soldier, one body of seven bones, in the game's own frame on the GL device (software
// rendering) through the shader skin batch and the project's skin effects: seen from the side
// at walk poses 0, 4 and 8 by day, and at pose 4 at night. Against goldens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/virtual_file.h"
#include "demo_data/demo_meshes.h"
#include "demo_data/demo_textures.h"
#include "level_view/level_view_scene.h"
#include "mesh/camera.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/node_batch.h"
#include "mesh/shader_skin_batch.h"
#include "objects/map_object.h"
#include "platform/files.h"
#include "platform/gfx_device.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace soldier_golden_test {

constexpr u32 kWalkFirst = 165;  // the soldier's first walk pose, as the demo's moves step it

std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/render/world/goldens/") + name; }

// SetUp goes in order: scene, texture file, texture folder, mesh, batch. A failed ASSERT there
// skips the test body, but gtest still calls TearDown, which can therefore run before a soldier is
// attached or a texture written.
class SoldierGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
    const std::string demo = testing_support::SourceTreePath("data/demo/");
    std::string error;
    std::vector<demo_data::DemoTexture> textures;
    ASSERT_TRUE(demo_data::BuildDemoTextures(testing_support::TempFolder::ReadText(demo + "textures.txt"), textures,
                                             error))
        << error;
    // The name is appended directly to the output folder's text, so that text has to end in a
    // separator.
    ASSERT_TRUE(platform::CreateFolder((std::string(FileSystem().GetOutputFolder().Text()) + "Textures").c_str()));
    for (const demo_data::DemoTexture& texture : textures) {
      if (texture.name != "Olive") continue;
      CVirtualFile out("Textures\\Olive.tex", kModeWrite);
      ASSERT_TRUE(out.IsOpen());
      out.Write(texture.file.data(), u32(texture.file.size()));
      ASSERT_TRUE(out.Close());
    }
    // Set before the mesh is parsed and its batch built, since mesh textures are looked up in this
    // folder.
    SetMainMeshTextureFolder("Textures");
    std::vector<demo_data::DemoMesh> meshes;
    ASSERT_TRUE(demo_data::BuildDemoMeshes(testing_support::TempFolder::ReadText(demo + "meshes.txt"), meshes, error))
        << error;
    soldier.Attach(new CMeshObject);
    for (const demo_data::DemoMesh& mesh : meshes) {
      if (mesh.name != "Soldier") continue;
      CNarrowString message;
      ASSERT_TRUE(ParseMeshTextMemory(*soldier, mesh.text.data(), u32(mesh.text.size()), "Meshes\\Soldier.aod", -1,
                                      message))
          << message.Text();
    }
    BuildNodeBatch(*soldier, 1);
    // The batch kind follows the device: with vertex shaders off the same call gives a
    // CBlendSkinBatch, and the goldens would then judge another drawing path.
    ASSERT_NE(dynamic_cast<CShaderSkinBatch*>(soldier->nodeBatch.Get()), nullptr);
  }
  void TearDown() override {
    // The mesh goes while the scene still stands, as members are destroyed only after TearDown.
    soldier.Release();
    DeleteVirtualFile("Textures\\Olive.tex");
    SetMainMeshTextureFolder("");
  }

  level_view::CLevelViewScene scene;
  CRefPtr<CMeshObject> soldier;
};

TEST_F(SoldierGoldenTest, TheSoldierSwingsItsArmsAndLegsAsItWalksByDayAndAtNight) {
  scene.MoveCamera(30, 30);
  CCamera::SetViewPosition(30.5f, 30.5f, 2.5f, 0.0f, 1.35f, 0, 1);
  // The view is smoothed only ahead of the loop, so the loop itself leaves the camera alone
  // between captures.
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  // Directions count 256 to a turn, so 64 is a quarter turn, which shows the soldier from the
  // side.
  CMapObject* shown = scene.AddObject(soldier.Get(), 30.5f, 30.5f, 64);
  ASSERT_NE(shown, nullptr);
  // The two cases at pose 4 differ in their tick alone, which leaves the light as the difference
  // between their pictures.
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
    // Written straight to the object before the draw; pose 8, for example, is frame 165 + 8 = 173.
    shown->animationFrame = u16(kWalkFirst + c.pose);
    scene.DrawGameFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(Golden(c.golden), scene.Capture()));
  }
}

}  // namespace soldier_golden_test
