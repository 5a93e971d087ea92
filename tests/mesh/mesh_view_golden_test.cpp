// The mesh viewer on the GL device (software rendering) with the project's own effects 0-3, 9
// and 14: the fixture tank's plain hull, bump-mapped turret, specular barrel and transparent
// canopy in the object and the tree pass against goldens; and the tool on a data folder,
// listing the parts whose effect file is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "core/file_system.h"
#include "core/random.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh_view/mesh_view_scene.h"
#include "render/render_state.h"
#include "support/fixture_meshes.h"
#include "support/golden_image.h"
#include "support/mesh_files.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"

namespace {

// Goldens are read from the source tree, so the test does not depend on the folder it is started
// in.
std::string MeshViewGolden(const char* name) {
  return testing_support::SourceTreePath("tests/mesh/goldens/") + name;
}

TEST(MeshViewGolden, TheFixtureTankThroughTheProjectsEffects) {
  ResetVirtualFileSystem();
  mesh_view::MountProjectEffects();
  {
    // The inner block ends the view and the tank before the file system and the global render
    // state are reset below.
    mesh_view::CMeshView view;
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    CMeshObject tank;
    testing_support::BuildFixtureTank(tank);
    ASSERT_TRUE(view.Show(tank));
    EXPECT_TRUE(mesh_view::UndrawableParts(*view.Batch()).empty());
    // Each part has 12 triangles. Outside a frame three parts are drawn at once and the
    // transparent canopy waits in the queue (36 and 12); the tree pass draws all four directly (48
    // and 0).
    const struct {
      u32 passFlags;
      u32 triangles;
      const char* golden;
    } cases[] = {{kPassFlagsOutsideFrame, 3 * 12, "mesh_view_tank.png"}, {kPassTrees, 4 * 12, "mesh_view_tank_trees.png"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.golden);
      EXPECT_EQ(view.DrawFrame(c.passFlags), c.triangles);
      EXPECT_EQ(view.Queued(), c.passFlags == kPassTrees ? 0u : 12u);
      EXPECT_TRUE(testing_support::MatchesGolden(MeshViewGolden(c.golden), view.Capture()));
    }
  }
  ResetVirtualFileSystem();
  // The drawing state is global, so it goes back to its defaults for the tests that follow in the
  // same process.
  cameraMatrices = CCameraMatrices();
  sceneLight = CSceneLight();
  environmentState = CEnvironmentState();
}

// Runs the tool through the shell and returns its exit code, or -1 if it did not end normally.
// Output and errors both go to the file out, which each run overwrites; arguments are passed as
// they are, so callers quote their own paths.
int RunMeshView(const std::string& arguments, const std::string& out) {
  const std::string command =
      "'" + testing_support::BuildTreePath(ORVANTA_MESH_VIEW) + "' " + arguments + " >'" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MeshViewTool, DrawsAMeshOfTheDataAndListsThePartsNoEffectDraws) {
  testing_support::TempFolder data;
  fixture::WdArchiveWriter archive;
  // The archive holds the mesh but no effect files, so the tool has to finish with 0 while drawing
  // no triangles and naming what did not load.
  archive.Raw("Meshes\\Tank.aod", fixture::TankMeshText());
  fixture::WriteHostFile(data.Host("Meshes.wd"), archive.Build(), fixture::FileTimeFromUnix(1600000000));
  const std::string out = data.Host("out.txt"), png = data.Host("tank.png");
  ASSERT_EQ(RunMeshView("--data '" + data.Host() + "' --png '" + png + "' Tank", out), 0)
      << testing_support::TempFolder::ReadText(out);
  const std::string printed = testing_support::TempFolder::ReadText(out);
  for (const char* line : {"Tank: 4 parts, 0 triangles drawn, 0 queued", "part 0 (", "shaders\\hier_diff_pv.sha did not load"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  testing_support::RgbImage picture;
  // The picture is written even though no part could be drawn.
  ASSERT_TRUE(testing_support::ReadPngFile(png, &picture));
  EXPECT_EQ(picture.width, mesh_view::kViewWidth);
  // The exit code tells the failures apart: 1 for a mesh that is not in the data, 2 for an unknown
  // option.
  EXPECT_EQ(RunMeshView("--data '" + data.Host() + "' Jeep", out), 1);
  EXPECT_NE(testing_support::TempFolder::ReadText(out).find("mesh_view: no mesh Jeep"), std::string::npos);
  EXPECT_EQ(RunMeshView("--bogus Tank", out), 2);
}

}  // namespace
