// Mesh objects own their node chain, node textures, materials and silhouettes: each goes
// exactly once, however long the chain.
#include "mesh/mesh_object.h"

#include <gtest/gtest.h>

#include <string>

#include "render/texture_cache.h"
#include "support/texture_files.h"

namespace {

// Ownership is checked here through reference counts and the size of the texture cache. Each test
// hands counted textures to a mesh object, then destroys or shrinks it and reads the counts again.
// TearDown expects an empty cache, so a reference left behind by the mesh or by the test itself
// fails the test.
class MeshObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.tex", "b.tex", "c.tex", "d.tex"}) files.Put(name);
  }
  void TearDown() override { EXPECT_EQ(TextureCache.GetSize(), 0); }

  // The returned texture carries one reference, which the caller must release or hand over to a
  // mesh.
  static CTexture* Texture(const char* name) { return CTexture::GetByName(name, 0); }

  fixture::TextureFiles files;
};

TEST_F(MeshObjectTest, DestructionReleasesEveryTextureTheObjectHolds) {
  CTexture* shared = Texture("a.tex");
  auto* mesh = new CMeshObject;
  EXPECT_EQ(mesh->kind, kMeshKindObject);
  EXPECT_EQ(mesh->GetNodeCount(), 1);
  CMeshNode* tail = &mesh->rootNode;
  for (i32 i = 0; i < 3; ++i) {
    tail = tail->AppendNode();
    // SetTexture takes over the caller's reference and adds none, so each node needs its own
    // AddRef first.
    shared->AddRef();
    tail->SetTexture(shared);
  }
  mesh->rootNode.SetTexture(Texture("b.tex"));
  mesh->SetMaterialCount(2);
  mesh->materials[1] = Texture("c.tex");
  mesh->shadowSilhouettes[2] = Texture("d.tex");
  shared->AddRef();
  mesh->topSilhouette = shared;
  EXPECT_EQ(mesh->GetNodeCount(), 4);
  // One reference from the lookup, three for the appended nodes and one for the top silhouette.
  EXPECT_EQ(shared->GetRefCount(), 5u);
  delete mesh;
  EXPECT_EQ(shared->GetRefCount(), 1u);
  // The other three textures had the mesh as their sole holder and left the cache with it.
  EXPECT_EQ(TextureCache.GetSize(), 1);
  shared->Release();
}

TEST_F(MeshObjectTest, AppendedNodesFollowInOrderAndALongChainFreesWithoutRecursion) {
  CMeshObject mesh;
  CMeshNode* first = mesh.rootNode.AppendNode();
  first->name = "A";
  CMeshNode* tail = first->AppendNode();
  tail->name = "B";
  // AppendNode inserts directly behind the node it is called on, ahead of that node's old
  // successor. B therefore stays last, and tail can go on growing the chain from there.
  mesh.rootNode.next->AppendNode()->name = "C";  // between A and B
  std::string order;
  for (const CMeshNode* node = mesh.rootNode.next; node; node = node->next) order += node->name.Text();
  EXPECT_EQ(order, "ACB");
  for (i32 i = 0; i < 200000; ++i) tail = tail->AppendNode();
  // The root, A, C, B and the 200000 added nodes. The mesh is freed at the end of the scope, where
  // one nested call per node could exhaust the stack.
  EXPECT_EQ(mesh.GetNodeCount(), 200004);
}

TEST_F(MeshObjectTest, ShrinkingTheMaterialsReleasesExactlyTheDroppedTextures) {
  CMeshObject mesh;
  mesh.SetMaterialCount(3);
  CTexture* kept = Texture("a.tex");
  CTexture* dropped = Texture("b.tex");
  kept->AddRef();
  dropped->AddRef();
  mesh.materials[0] = kept;
  mesh.materials[2] = dropped;
  mesh.SetMaterialCount(1);
  // Index 0 survives the cut to one entry, so the test and the mesh both still hold it. Index 2
  // falls away, leaving the test's reference alone.
  EXPECT_EQ(kept->GetRefCount(), 2u);
  EXPECT_EQ(dropped->GetRefCount(), 1u);
  mesh.SetMaterialCount(2);
  EXPECT_EQ(mesh.materials[1], nullptr);
  dropped->Release();
  // Dropping to zero gives up the mesh's reference, so the test's Release is the last one and
  // returns 0.
  mesh.SetMaterialCount(0);
  EXPECT_EQ(kept->Release(), 0u);
}

TEST_F(MeshObjectTest, SeatNodesAndTheSkinnedFlagComeFromTheNodeFlags) {
  CMeshObject mesh;
  CMeshNode* turret = mesh.rootNode.AppendNode();
  // The seats are consecutive bits from kNodeFirstSeat up, so a shift by 8 marks seat 8, the
  // highest. Seats 9 and -1 lie outside the range and find nothing.
  turret->flags = kNodeOpensLevel | (kNodeFirstSeat << 8);
  EXPECT_EQ(mesh.FindSeatNode(8), turret);
  EXPECT_EQ(mesh.FindSeatNode(0), nullptr);
  EXPECT_EQ(mesh.FindSeatNode(9), nullptr);
  EXPECT_EQ(mesh.FindSeatNode(-1), nullptr);
  EXPECT_FALSE(mesh.IsSkinned());
  turret->flags |= kNodeWeighted;  // only the root's bit marks the mesh
  EXPECT_FALSE(mesh.IsSkinned());
  mesh.rootNode.flags |= kNodeWeighted;
  EXPECT_TRUE(mesh.IsSkinned());
}

}  // namespace
