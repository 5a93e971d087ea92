// The mesh statistics command: the byte weights of each array, over the mesh objects of the
// cache only, printed at column 0, row 23 of the debug text grid through the console.
#include "mesh/mesh_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "render/debug_text.h"
#include "support/mesh_files.h"

namespace {

class MeshStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ClearDebugText();
    preloadMeshes = 0;
    files.Put("Meshes\\Tank.aod", fixture::TankMeshText())
        .Put("Meshes\\Gunship.aod", fixture::GunshipMeshText())
        .Put("Meshes\\Soldier.aod", fixture::SoldierMeshText())
        .Put("Meshes\\XXDEFAULT.aod", "Materials 0\n{\n}\n");
    files.Mount();
    ASSERT_EQ(RegisterMeshStatisticsConsoleEntries(), 2);
  }
  void TearDown() override {
    ResetConsole();
    ClearDebugText();
    preloadMeshes = 1;
  }

  static std::string PrintedLine() {
    ConsoleExecuteLine("MeshStatistics", false);
    return DebugTextRow(23);
  }

  fixture::MeshArchive files;
};

TEST_F(MeshStatisticsTest, AnEmptyCachePrintsZerosAtTheStartOfRow23) {
  ASSERT_EQ(MeshCache.GetCount(), 0);
  EXPECT_EQ(PrintedLine(), "F=0;  B=0;  U=0;  S=0 + T=0 + R=0 = 0");
  EXPECT_EQ(DebugTextCell(0, 23), 'F');
  EXPECT_EQ(std::string(DebugTextRow(22)), "");
}

TEST_F(MeshStatisticsTest, CachedModelsCountTheirArraysInBytes) {
  CMesh* tank = CMesh::GetByName("Tank", -1);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(PrintedLine(), "F=16;  B=0;  U=0;  S=0 + T=0 + R=0 = 0");  // two triangles

  // Two more triangles, 2 scale, 3 translation and 2 rotation keys; then three triangles and
  // four weights with their four indices.
  CMesh* gunship = CMesh::GetByName("Gunship", -1);
  CMesh* soldier = CMesh::GetByName("Soldier", -1);
  ASSERT_NE(gunship, nullptr);
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(PrintedLine(), "F=56;  B=32;  U=0;  S=24 + T=36 + R=128 = 188");

  CMeshObject patched;
  patched.rootNode.patchPositions.SetSize(2);
  patched.rootNode.patchTexCoords.SetSize(1);
  patched.rootNode.AppendNode()->patchFaces.SetSize(1);
  CMeshStatistics sum;
  AddMeshStatistics(sum, patched);
  EXPECT_EQ(sum.patchBytes, 3 * 12 + 140);
  tank->Release();
  gunship->Release();
  soldier->Release();
}

}  // namespace
