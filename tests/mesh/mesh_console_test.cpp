// The mesh console entries: registered in one piece, their ranges, and the switch that lists
// every loaded mesh.
#include "mesh/mesh_console.h"

#include <gtest/gtest.h>

#include "core/console.h"
#include "mesh/mesh_cache.h"
#include "support/mesh_files.h"

namespace {

// Each test starts from an emptied console, and TearDown puts the three shared variables back to
// 1, 0.1 and 1, because the tests change them through console lines. The only file mounted is the
// default mesh, so the names Tank and Jeep both load from it.
class MeshConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    files.Put("Meshes\\XXDEFAULT.aod", "Materials 0\n{\n}\n");
    files.Mount();
  }
  void TearDown() override {
    preloadedMeshes->ReleaseMeshList();
    preloadMeshes = 1;
    flareDepthFactor = 0.1f;
    omniProjectionFactor = 1.0f;
    ResetConsole();
  }

  fixture::MeshArchive files;
};

TEST_F(MeshConsoleTest, RegistersAllOnceAndStopsAtADuplicate) {
  EXPECT_EQ(RegisterMeshConsoleEntries(), 7);
  EXPECT_EQ(meshConsoleRegistered, 1);
  EXPECT_NE(Console().FindEntry("reloadmeshes"), nullptr);
  // Every name is already taken, so the second pass adds nothing and the flag drops back to 0.
  EXPECT_EQ(RegisterMeshConsoleEntries(), 0);
  EXPECT_EQ(meshConsoleRegistered, 0);
}

TEST_F(MeshConsoleTest, VariablesKeepToTheirRanges) {
  ASSERT_EQ(RegisterMeshConsoleEntries(), 7);
  struct Case {
    const char* line;
    float flare;
    float omni;
  } cases[] = {
      {"FlareDepthFactor 0.5", 0.5f, 1.0f},  {"FlareDepthFactor 1.5", 0.5f, 1.0f},
      {"OmniProjectionFactor 10", 0.5f, 10.0f}, {"OmniProjectionFactor 11", 0.5f, 10.0f},
      {"OmniProjectionFactor -1", 0.5f, 10.0f},
  };
  // The cases build on one another: 1.5 is refused and leaves the 0.5 of the line before, 10 is
  // still accepted, and 11 and -1 leave that 10 standing.
  for (const Case& c : cases) {
    ConsoleExecuteLine(c.line, false);
    EXPECT_FLOAT_EQ(flareDepthFactor, c.flare) << c.line;
    EXPECT_FLOAT_EQ(omniProjectionFactor, c.omni) << c.line;
  }
}

TEST_F(MeshConsoleTest, PreloadSwitchDecidesWhetherLoadedMeshesAreListed) {
  ASSERT_EQ(RegisterMeshConsoleEntries(), 7);
  ConsoleExecuteLine("PreloadMeshes 0", false);
  EXPECT_EQ(preloadMeshes, 0);
  CMesh* unlisted = CMesh::GetByName("Tank", -1);
  EXPECT_EQ(CMesh::GetPreloadedCount(), 0);
  ConsoleExecuteLine("PreloadMeshes 2", false);  // out of range
  EXPECT_EQ(preloadMeshes, 0);
  ConsoleExecuteLine("PreloadMeshes 1", false);
  CMesh* listed = CMesh::GetByName("Jeep", -1);
  EXPECT_EQ(CMesh::GetPreloadedCount(), 1);
  EXPECT_EQ(listed->GetRefCount(), 2u);
  EXPECT_NE(unlisted, listed);
  // The mesh loaded with the switch off has its caller's reference alone and ends at 0; the other
  // still has the list's, which TearDown drops.
  EXPECT_EQ(unlisted->Release(), 0u);
  EXPECT_EQ(listed->Release(), 1u);
}

}  // namespace
