// The bind-matrix pass of the skinned fixture: weights on a shared position spread over its
// vertices, the rest pose's inverse per node, a rest pose without inverse that stops the pass
// with the drawing state as it was, and the node batch that runs it only after a text parse.
#include "mesh/bind_matrices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/node_batch.h"
#include "mesh/render_vertices.h"
#include "render/position_scratch.h"
#include "support/mesh_files.h"
#include "mesh_text_parse.h"

namespace {

class BindMatricesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    ClearMatrixStack();
    CurrentWorldMatrix = CMatrix::Identity();
    // The pushed matrix and the current one differ on purpose: the current one also has 4 in its
    // second translation entry. A pass that pops too much or too little then shows up in the level
    // count or in the matrix bytes.
    CurrentWorldMatrix.m[3][0] = 9.0f;
    PushWorldMatrix();
    CurrentWorldMatrix.m[3][1] = 4.0f;
    saved = CurrentWorldMatrix;
  }
  void TearDown() override {
    ClearMatrixStack();
    // The corner map is global and filled by the text parse, so it is emptied to keep one test's
    // mesh out of the next.
    RootCornerMap.RemoveAll();
  }

  // One level is the matrix pushed in SetUp. The map must be empty because the pass uses it up,
  // even when it fails.
  void ExpectStateAsBefore() {
    EXPECT_EQ(MatrixStack.Levels(), 1);
    EXPECT_EQ(std::memcmp(&CurrentWorldMatrix, &saved, sizeof saved), 0);
    EXPECT_EQ(RootCornerMap.GetSize(), 0);
  }

  CMatrix saved;
};

TEST_F(BindMatricesTest, AWeightOnASharedPositionSpreadsOverItsVertices) {
  ParsedMeshText soldier(fixture::SoldierMeshText());
  ASSERT_TRUE(soldier.ok) << soldier.message.Text();
  ASSERT_TRUE(soldier.mesh.IsSkinned());
  const CMeshNode& root = soldier.mesh.rootNode;
  const CMeshNode& bone = *root.next;
  ASSERT_EQ(root.GetSize(), 6);
  ASSERT_EQ(RootCornerMap.GetSize(), 6);

  EXPECT_EQ(ComputeBindMatrices(soldier.mesh), 1);
  ExpectStateAsBefore();
  // The parse gives the bone two weights. The first sits on position 0, which three vertices
  // share, so two copies of 0.75 are appended. The second, 0.5, belongs to one vertex and stays
  // single.
  ASSERT_EQ(bone.weightIndices.GetSize(), 4);
  ASSERT_EQ(bone.weights.GetSize(), 4);
  const float weights[] = {0.75f, 0.5f, 0.75f, 0.75f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bone.weights[i], weights[i]) << i;
  // Entry 0 in place and two appended: the three vertices of position 0, each once.
  const u32 a = bone.weightIndices[0], b = bone.weightIndices[2], c = bone.weightIndices[3];
  // Which of the three vertices keeps entry 0 is left open, so only their being different is
  // required.
  EXPECT_TRUE(a != b && b != c && a != c);
  for (const u32 v : {a, b, c}) {
    ASSERT_LT(v, 6u);
    EXPECT_EQ(root[i32(v)].position.x, 0.0f);
    EXPECT_EQ(root[i32(v)].position.y, 0.0f);
  }
  EXPECT_EQ(root[i32(bone.weightIndices[1])].position.y, -1.0f);  // position 2, mirrored

  CMatrix boneInverse = CMatrix::Identity();
  // The bone rests one unit along z, so its inverse moves back by one. The root rests at the
  // origin and its inverse is the identity.
  boneInverse.m[3][2] = -1.0f;
  const CMatrix identity = CMatrix::Identity();
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      EXPECT_NEAR(root.bindMatrix.m[r][col], identity.m[r][col], 1e-6f);
      EXPECT_NEAR(bone.bindMatrix.m[r][col], boneInverse.m[r][col], 1e-6f);
    }
}

TEST_F(BindMatricesTest, ARestPoseWithoutInverseStopsThePassWithTheStateRestored) {
  // The flag asks the fixture for a rest pose that has no inverse, which the parse still accepts.
  ParsedMeshText soldier(fixture::SoldierMeshText(true));
  ASSERT_TRUE(soldier.ok) << soldier.message.Text();
  EXPECT_EQ(ComputeBindMatrices(soldier.mesh), 0);
  ExpectStateAsBefore();
}

TEST_F(BindMatricesTest, TheNodeBatchRunsThePassOnlyWhenAskedAndMakesTheSkinsBatch) {
  ParsedMeshText soldier(fixture::SoldierMeshText());
  ASSERT_TRUE(soldier.ok) << soldier.message.Text();
  const CMeshNode& bone = *soldier.mesh.rootNode.next;
  // Without the request both the weights and the corner map stay untouched, so the second call
  // still has the map it needs.
  BuildNodeBatch(soldier.mesh, 0);
  EXPECT_EQ(bone.weightIndices.GetSize(), 2);
  EXPECT_EQ(RootCornerMap.GetSize(), 6);
  BuildNodeBatch(soldier.mesh, 1);
  EXPECT_EQ(bone.weightIndices.GetSize(), 4);
  ExpectStateAsBefore();
  EXPECT_NE(soldier.mesh.nodeBatch.Get(), nullptr);
  EXPECT_GE(PositionScratch.GetSize(), kPositionScratchStartSize);
}

TEST_F(BindMatricesTest, ARigidMeshHasNoPass) {
  ParsedMeshText tank(fixture::TankMeshText());
  ASSERT_TRUE(tank.ok) << tank.message.Text();
  // A rigid mesh is turned away before any work, so the map keeps its size, unlike after a failed
  // pass on a skinned one.
  const i32 corners = RootCornerMap.GetSize();
  EXPECT_EQ(ComputeBindMatrices(tank.mesh), 0);
  EXPECT_EQ(RootCornerMap.GetSize(), corners);
  EXPECT_EQ(MatrixStack.Levels(), 1);
}

}  // namespace
