// The tessellation pass: the segments from the level and the budget, the order of its output,
// its normals and the two-bone limit, and the budgets it refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/mesh_object_node.h"
#include "patch_fixture.h"

namespace {

using patch_fixture::PatchTest;
using patch_fixture::QuadBuffer;
using patch_fixture::TriBuffer;

CMeshNode bones[3];

}  // namespace

TEST(PatchSegments, TheLevelGivesOneSegmentMoreUpToTheBudgetOfThirtyThousandTriangles) {
  const struct {
    i32 level, tris, quads, segments;
  } cases[] = {{1, 1, 0, 2},        {15, 1, 0, 16},     {16, 1, 0, 0},   {-1, 1, 0, 0},    {0, 1, 1, 0},
               {15, 0, 100, 12},    {3, 0, 100, 4},     {15, 30000, 0, 1}, {15, 30001, 0, 0}, {15, 1, 15000, 0},
               {5, 14999, 7500, 1}, {2, 7500, 0, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(PatchSegments(c.level, c.tris, c.quads), c.segments) << c.level << " " << c.tris << " " << c.quads;
}

TEST_F(PatchTest, ThreeSidedPatchesComeFirstAndEveryPositionGetsTheMeanOfItsFaceNormals) {
  AddQuadPatch(QuadBuffer(2, 0, 1).points, 0, 0);
  AddTriPatch(TriBuffer(1).points, 1, 0);
  ASSERT_EQ(TessellatePatches(0), CPatchPassResult::kDone);
  ASSERT_EQ(PatchTriangles.GetSize(), 3);
  EXPECT_EQ(PatchTriangles[0].material, 1u);
  EXPECT_EQ(PatchVertexTriangles.GetSize(), 3 * 3);
  // Flat and facing up: one normal for all.
  ASSERT_EQ(PatchNormals.GetSize(), 1);
  EXPECT_FLOAT_EQ(PatchNormals[0].z, 1.0f);

  // A roof ridge: two slopes of 45 degrees meet; the ridge points get the normalised sum of
  // the face normals, counted once per triangle that uses them.
  Reset();
  QuadBuffer left(0, 0, 1), right(1, 0, 1);
  for (int k : {2, 3}) left.points[k].z = 1;  // corners 2 and 3 at x = 1
  for (int k : {0, 1}) right.points[k].z = 1;
  AddQuadPatch(left.points, 0, kPatchNeverSubdivided);
  AddQuadPatch(right.points, 0, kPatchNeverSubdivided);
  ASSERT_EQ(TessellatePatches(4), CPatchPassResult::kDone);
  ASSERT_EQ(PatchPositions.GetSize(), 6);
  const i32 ridge = FindPoint3(1, 0, 1, PatchPositions);
  ASSERT_GE(ridge, 0);
  // Three triangles of the left slope... the corner (1, 0) is in one left and two right triangles.
  ASSERT_EQ(PatchVertexTriangles[ridge].GetSize(), 3);
  const CPatchTriangle& user = PatchTriangles[i32(PatchVertexTriangles[ridge][0].triangle)];
  const CMeshVec3& normal = PatchNormals[user.normal[PatchVertexTriangles[ridge][0].corner]];
  // Faces (-1, 0, 1) / √2 once and (1, 0, 1) / √2 twice.
  const float x = (-1.0f + 2.0f) / std::sqrt(2.0f), z = 3.0f / std::sqrt(2.0f);
  EXPECT_NEAR(normal.x, x / std::sqrt(x * x + z * z), 1e-6);
  EXPECT_NEAR(normal.z, z / std::sqrt(x * x + z * z), 1e-6);
  EXPECT_NEAR(normal.y, 0.0f, 1e-6);
}

TEST_F(PatchTest, AFaceOrAVertexWithoutDirectionPointsUpRatherThanBecomingNaN) {
  // Every point of the patch in one place: degenerate faces.
  QuadBuffer buffer(0, 0, 0);
  AddQuadPatch(buffer.points, 0, 0);
  ASSERT_EQ(TessellatePatches(2), CPatchPassResult::kDone);
  ASSERT_EQ(PatchPositions.GetSize(), 1);
  for (const CPatchTriangle& triangle : PatchTriangles) EXPECT_EQ(triangle.faceNormal.z, 1.0f);
  ASSERT_EQ(PatchNormals.GetSize(), 1);
  EXPECT_EQ(PatchNormals[0].z, 1.0f);
  // Two faces of opposite windings over the same corners: their normals cancel at every corner.
  Reset();
  QuadBuffer up(0, 0, 1), down(0, 0, 1);
  std::swap(down.points[1], down.points[3]);
  AddQuadPatch(up.points, 0, kPatchNeverSubdivided);
  AddQuadPatch(down.points, 0, kPatchNeverSubdivided);
  ASSERT_EQ(TessellatePatches(0), CPatchPassResult::kDone);
  ASSERT_EQ(PatchPositions.GetSize(), 4);
  const CMeshVec3& corner1 = PatchNormals[PatchTriangles[0].normal[1]];
  EXPECT_FALSE(std::isnan(corner1.x));
  EXPECT_EQ(corner1.z, 1.0f);
}

TEST_F(PatchTest, EveryPositionKeepsItsTwoStrongestBonesScaledToOne) {
  const struct {
    std::vector<float> weights;
    std::vector<float> kept;
    std::vector<int> bones;
  } cases[] = {{{0.5f, 0.3f, 0.2f}, {0.625f, 0.375f}, {0, 1}},
               {{0.2f, 0.2f, 0.2f}, {0.5f, 0.5f}, {0, 1}},
               {{0.7f, 0.2f}, {0.7f, 0.2f}, {0, 1}},
               {{0.1f, 0.2f, 0.6f}, {0.25f, 0.75f}, {1, 2}},
               {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0, 1}}};
  for (const auto& c : cases) {
    Reset();
    PatchVertexWeights.SetSize(1);
    for (size_t k = 0; k < c.weights.size(); ++k) PatchVertexWeights[0].Add({c.weights[k], &bones[k]});
    LimitVertexWeights(0);
    const CBoneWeightList& list = PatchVertexWeights[0];
    ASSERT_EQ(size_t(list.GetSize()), c.kept.size());
    for (size_t k = 0; k < c.kept.size(); ++k) {
      EXPECT_FLOAT_EQ(list[i32(k)].weight, c.kept[k]) << c.weights[0] << " entry " << k;
      EXPECT_EQ(list[i32(k)].bone, &bones[c.bones[k]]);
    }
  }
}

TEST_F(PatchTest, APassBeyondItsBudgetsIsRefusedAndLeavesTheTablesEmpty) {
  // Beyond 30,000 triangle-equivalents everything is flat; 15,001 flat quads would make 30,002.
  for (int k = 0; k < 15001; ++k) AddQuadPatch(QuadBuffer(float(k % 100) * 2, float(k / 100) * 2, 1).points, 0, 0);
  EXPECT_EQ(TessellatePatches(3), CPatchPassResult::kTooManyTriangles);
  EXPECT_EQ(PatchTriangles.GetSize(), 0);
  EXPECT_EQ(PatchPositions.GetSize(), 0);
  // Left out at level 0 but one: two triangles.
  for (i32 k = 1; k < QuadPatchList.GetSize(); ++k) QuadPatchList[k]->flags = kPatchLeftOutWhenFlat;
  EXPECT_EQ(TessellatePatches(3), CPatchPassResult::kDone);
  EXPECT_EQ(PatchTriangles.GetSize(), 2);

  // 25,000 separate triangles at one segment make 75,000 positions, more than an object holds.
  Reset();
  for (int k = 0; k < 25000; ++k) {
    TriBuffer tri(0.5f, float(k) * 0.01f);
    AddTriPatch(tri.points, 0, 0);
  }
  EXPECT_EQ(TessellatePatches(1), CPatchPassResult::kTooManyPositions);
  EXPECT_EQ(PatchPositions.GetSize(), 0);
}
