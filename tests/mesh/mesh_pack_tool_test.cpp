// The mesh_pack tool through files: the Gunship's text packs, reads back identical and prints
// its nodes, seats, codes and statistics; the Tank's pose matches its golden; bad input exits
// non-zero with a message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/golden_image.h"
#include "support/mesh_files.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// The packer is run as a separate process through the shell and judged by its exit code, its
// printed lines and the files it leaves. Output and errors go to two files that each run
// overwrites, so a test must read them before the next run. Arguments reach the shell as given,
// which is why callers quote their paths. A process that did not exit normally gives -1, which no
// real exit code can equal.
int RunMeshPack(const std::string& arguments, const std::string& out, const std::string& log) {
  const std::string command = std::string("'") + ORVANTA_MESH_PACK + "' " + arguments + " >'" + out + "' 2>'" + log + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MeshPackTool, PacksReadsBackAndPrintsTheMesh) {
  TempFolder folder;
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("Gunship.aod"), fixture::GunshipMeshText()));
  const std::string out = folder.Host("out.txt"), log = folder.Host("log.txt");
  // With no output name given, the packed mesh is written beside its source as Gunship.msh. The
  // second frame number, 2, poses the turret.
  ASSERT_EQ(RunMeshPack("--frames 0,2,0,0 '" + folder.Host("Gunship.aod") + "'", out, log), 0)
      << TempFolder::ReadText(log);
  const std::string printed = TempFolder::ReadText(out);
  // Seat 1 shows the pose at work: the turret's frame moves it by (256, -512, 640), from the
  // offset (640, -320, 320) to (896, -832, 960).
  for (const char* line : {"Gunship.msh: 4690 bytes, read back identical", "nodes: 6, closing levels 2",
                           "seat 1 on Turret: slot (64, 128, 192), offset (640, -320, 320), in the pose (896, -832, 960)",
                           "quadrant 1: code 00008000 sides 0FFFFFFFFFFFFFFF",
                           "F=16;  B=0;  U=0;  S=24 + T=36 + R=128 = 188"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  EXPECT_EQ(TempFolder::ReadText(folder.Host("Gunship.msh")).size(), 4690u);

  ASSERT_TRUE(TempFolder::WriteText(folder.Host("Tank.aod"), fixture::TankMeshText()));
  // Here a second path names the packed file, and --pose also writes a picture of the mesh.
  ASSERT_EQ(RunMeshPack("--pose '" + folder.Host("tank.png") + "' '" + folder.Host("Tank.aod") + "' '" +
                            folder.Host("packed.msh") + "'",
                        out, log),
            0)
      << TempFolder::ReadText(log);
  testing_support::RgbImage pose;
  ASSERT_TRUE(testing_support::ReadPngFile(folder.Host("tank.png"), &pose));
  // The goldens are found relative to this source file, so the path it was compiled under must
  // still be reachable when the test runs.
  const std::string here = __FILE__;
  EXPECT_TRUE(testing_support::MatchesGolden(here.substr(0, here.rfind('/')) + "/goldens/mesh_pose_tank.png", pose));
  EXPECT_FALSE(TempFolder::ReadText(folder.Host("packed.msh")).empty());

  // The material block breaks off after its keyword, so reading fails with exit code 1 and a
  // message.
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("Bad.aod"), "Materials 1\n{\nTexture\n"));
  EXPECT_EQ(RunMeshPack("'" + folder.Host("Bad.aod") + "'", out, log), 1);
  EXPECT_NE(TempFolder::ReadText(log).find("mesh_pack:"), std::string::npos);
  // The file is still the broken one, yet the code is 2: a malformed option is told apart from a
  // bad mesh and takes precedence over it.
  EXPECT_EQ(RunMeshPack("--frames x '" + folder.Host("Bad.aod") + "'", out, log), 2);
}

}  // namespace
