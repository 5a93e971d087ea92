// The demo's patched meshes in the game's own frame on the GL device (software rendering): the
// barracks with its dome at the three detail levels its record names, side by side, and the
// soldier with its helmet at level 3 at walk pose 4. Against goldens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/runtime_libraries.h"
#include "core/virtual_file.h"
#include "demo_data/demo_meshes.h"
#include "demo_mesh_textures.h"
#include "level_view/level_view_scene.h"
#include "mesh/camera.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/node_batch.h"
#include "objects/map_object.h"
#include "platform/files.h"
#include "platform/gfx_device.h"
#include "platform/jpeg_module.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dome_golden_test {

std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/render_world/goldens/") + name; }

const std::vector<std::string> kTextures = {"Olive", "Brick", "Steel"};

class DomeGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegisterJpegModule();  // as the start-up does, for the brick's JPEG-coded texture
    ASSERT_TRUE(LoadJpegLibrary(kJpegLibraryName));
    ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
    demo_mesh_textures::Write(kTextures);
    const std::string demo = testing_support::SourceTreePath("data/demo/");
    std::string error;
    ASSERT_TRUE(demo_data::BuildDemoMeshes(testing_support::TempFolder::ReadText(demo + "meshes.txt"), meshes, error))
        << error;
  }
  void TearDown() override {
    for (CRefPtr<CMeshObject>& mesh : built) mesh.Release();
    demo_mesh_textures::Remove(kTextures);
    UnloadJpegLibrary();
  }
  // The demo mesh of that name read at level, with its batch.
  CMeshObject* Mesh(const char* name, i32 level) {
    CRefPtr<CMeshObject> mesh;
    mesh.Attach(new CMeshObject);
    for (const demo_data::DemoMesh& demo : meshes) {
      if (demo.name != name) continue;
      CNarrowString message;
      EXPECT_TRUE(ParseMeshTextMemory(*mesh, demo.text.data(), u32(demo.text.size()), name, level, message))
          << message.Text();
    }
    BuildNodeBatch(*mesh, 1);
    built.push_back(mesh);
    return mesh.Get();
  }

  level_view::CLevelViewScene scene;
  std::vector<demo_data::DemoMesh> meshes;
  std::vector<CRefPtr<CMeshObject>> built;
};

TEST_F(DomeGoldenTest, TheDomeIsRoundAtLevelThreeAndPlainerAtOneAndZero) {
  scene.MoveCamera(30, 30);
  CCamera::SetViewPosition(30.5f, 30.5f, 24.0f, 3.14159f, 0.75f, 0, 1);
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  const struct {
    i32 level;
    float x;
  } placed[] = {{3, 25.5f}, {1, 30.5f}, {0, 35.5f}};
  for (const auto& p : placed) ASSERT_NE(scene.AddObject(Mesh("Barracks", p.level), p.x, 30.5f, 64), nullptr);
  scene.SetTick(0x1800);
  scene.DrawGameFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("barracks_dome_levels.png"), scene.Capture()));
}

TEST_F(DomeGoldenTest, TheSoldierWearsARoundHelmetNearTheCamera) {
  scene.MoveCamera(30, 30);
  CCamera::SetViewPosition(30.5f, 30.5f, 2.5f, 0.0f, 1.35f, 0, 1);
  for (i32 i = 0; i < 8; ++i) scene.Smooth(1.0f);
  CMapObject* shown = scene.AddObject(Mesh("Soldier", 3), 30.5f, 30.5f, 64);
  ASSERT_NE(shown, nullptr);
  scene.SetTick(0x1800);
  shown->animationFrame = u16(165 + 4);
  scene.DrawGameFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("soldier_helmet_walk4_day.png"), scene.Capture()));
}

}  // namespace dome_golden_test
