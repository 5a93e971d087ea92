// Game objects made from parameter records take their meshes from the game's mesh files
// through the mesh cache: one loaded mesh shared by every object of the record.
#include <gtest/gtest.h>

#include "gamedata/block_grid.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_object.h"
#include "objects/generic.h"
#include "session_test_env.h"
#include "support/mesh_files.h"

namespace session_test {
namespace {

class GameObjectMeshesTest : public SessionTest {};

TEST_F(GameObjectMeshesTest, ObjectsFromRecordsShareTheMeshLoadedFromTheArchive) {
  IMeshSource* before = meshSource.Install(nullptr);
  RegisterMeshServices();
  fixture::MeshArchive files;
  files.Put("Meshes\\Crate.aod", fixture::TankMeshText());
  files.AddTo();
  const i32 crate = StartWithCrateRecord();
  ASSERT_GE(crate, 0);
  ASSERT_EQ(session_fixture::PlaceObjects(3, crate), 3);

  const CMeshCache::Node* cached = MeshCache.Find("Crate");
  ASSERT_NE(cached, nullptr);
  const auto* mesh = dynamic_cast<const CMeshObject*>(cached->value);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNodeCount(), 4);  // the tank's root, A, C and B
  i32 holders = 0;
  for (i32 block = 0; block < kBlockCount; ++block)
    WalkBlockList(block, [&](CObjectBase* object) {
      auto* generic = dynamic_cast<CGeneric*>(object);
      if (generic && generic->GetMesh(0) == static_cast<const CObjectMesh*>(mesh)) ++holders;
    });
  EXPECT_EQ(holders, 3);
  EXPECT_EQ(mesh->GetFootprintCode(1) & 0xFFFF, 0x8000u);  // no boxes: cell 0 alone
  Still([] {
    ResetGameForMode(kGameModeFrontEnd);
    return 0;
  });
  preloadedMeshes->ReleaseMeshList();
  EXPECT_EQ(MeshCache.Find("Crate"), nullptr);
  meshSource.Install(before);
}

}  // namespace
}  // namespace session_test
