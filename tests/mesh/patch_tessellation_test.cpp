// The four- and three-sided patches: their points, triangles, texture points and weights in the
// shared tables, the point grid's matches and the registered patch list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/mesh_object_node.h"
#include "patch_fixture.h"

namespace {

using patch_fixture::Bits;
using patch_fixture::PatchTest;
using patch_fixture::QuadBuffer;
using patch_fixture::TriBuffer;

// The linear search the grid stands for.
int LinearFind(const std::vector<CMeshVec3>& points, const CMeshVec3& p) {
  // The comparison is strict on each axis and the first hit wins. A NaN difference fails it, so a
  // NaN point matches nothing, and neither does infinity, since infinity minus itself is NaN.
  for (size_t i = 0; i < points.size(); ++i)
    if (std::fabs(points[i].x - p.x) < 0.001f && std::fabs(points[i].y - p.y) < 0.001f &&
        std::fabs(points[i].z - p.z) < 0.001f)
      return int(i);
  return -1;
}

// Only the addresses of these nodes matter: the weight lists point at them and the tests compare
// the pointers.
CMeshNode boneA, boneB, boneC;

}  // namespace

TEST_F(PatchTest, PointTablesFindTheFirstEntryWithinATenthOfAPercentAsTheLinearSearchDoes) {
  CPatchPoints3 table;
  table.Add({0, 0, 0});
  table.Add({0.0005f, 0, 0});     // within 0.001 of entry 0: a later twin stays behind it
  table.Add({0.0015f, 0, 0});
  table.Add({NAN, 0, 0});
  table.Add({INFINITY, 0, 0});
  // At x = 0.001 entry 0 is exactly the tolerance away and fails the strict test, while entry 1 at
  // 0.0005 matches. At 0.0024 entry 2 is 0.0009 away and matches; at 0.0026 it is 0.0011 away and
  // the answer is -1. The stored NaN and infinity entries are not found even by their own values.
  const struct {
    CMeshVec3 query;
    int found;
  } cases[] = {{{0.0009f, 0, 0}, 0},  {{0.00099f, 0.0009f, -0.0009f}, 0}, {{0.001f, 0, 0}, 1},
               {{0.0024f, 0, 0}, 2},  {{0.0026f, 0, 0}, -1},               {{0, 0.001f, 0}, -1},
               {{NAN, 0, 0}, -1},      {{INFINITY, 0, 0}, -1},             {{-0.0009f, 0, 0}, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindPoint3(c.query.x, c.query.y, c.query.z, table), c.found) << c.query.x << " " << c.query.y;
  }
  // The two-coordinate table keeps the same rule: 1.0009 is near both entries and gives the first,
  // 1.0011 is 0.0011 from entry 0 but 0.0006 from entry 1.
  CPatchPoints2 flat;
  flat.Add({1, 1});
  flat.Add({1.0005f, 1});
  EXPECT_EQ(FindPoint2(1.0009f, 1.0009f, flat), 0);
  EXPECT_EQ(FindPoint2(1.0011f, 1, flat), 1);
  EXPECT_EQ(FindPoint2(NAN, 1, flat), -1);

  // A cloud of points on and beside the grid's cell edges, queried at offsets just inside and
  // outside the tolerance: the grid answers what the linear search answers.
  std::mt19937 random(7);
  // A step of 1/999 is just wider than the tolerance of 0.001, so undisturbed neighbours stay
  // apart and the jitter decides which points match.
  std::uniform_int_distribution<int> cell(-40, 40);
  std::uniform_real_distribution<float> jitter(-0.0011f, 0.0011f);
  CPatchPoints3 grid;
  std::vector<CMeshVec3> linear;
  for (int i = 0; i < 3000; ++i) {
    // Braced initialisers are evaluated left to right, so the random draws fall in a fixed order.
    // The remainder keeps its sign, which leaves z five layers, from -2 to 2 steps.
    CMeshVec3 p{float(cell(random)) / 999.0f, float(cell(random)) / 999.0f, float(cell(random) % 3) / 999.0f};
    const CMeshVec3 q{p.x + jitter(random), p.y + jitter(random), p.z + jitter(random)};
    // The query runs before this round's point goes in, so both searches see the same points in
    // the same order and must agree on the index, not just on whether there is a match.
    ASSERT_EQ(grid.Find(q), LinearFind(linear, q)) << i;
    // Odd rounds store the jittered point, so the table also holds points that lie off the
    // lattice.
    if (i % 2) p = q;
    // A point that is already matched is left out of both containers, which keeps their indices in
    // step.
    if (grid.Find(p) < 0) {
      grid.Add(p);
      linear.push_back(p);
    }
  }
  // Guards against a cloud that hardly grew, on which the comparisons above would prove little.
  EXPECT_GT(linear.size(), 500u);
}

TEST_F(PatchTest, RegisteredPatchesTakeTheirNetsAndTheListHoldsTheOnlyReference) {
  QuadBuffer buffer(0, 0, 1);
  // Texture handles of corner 0: (0.3, 0) on edge 0-1 and (0, 0.3) on edge 3-0.
  buffer.points[16] = {0.3f, 0, 0};
  buffer.points[23] = {0, 0.3f, 0};
  buffer.points[4] = {0, 0, 0};
  AddQuadPatch(buffer.points, 2, 0x8001);
  CQuadPatch& patch = LastQuad();
  // The inner texture point of corner 0 combines both handles, 0.3 in x from one and 0.3 in y from
  // the other. It is there as soon as the patch is registered, before any tessellation.
  EXPECT_FLOAT_EQ(patch.texturePoints[12].x, 0.3f);
  EXPECT_FLOAT_EQ(patch.texturePoints[12].y, 0.3f);
  EXPECT_FLOAT_EQ(patch.points[5].y, 2.0f / 3.0f);  // handle at corner 1 of edge 0-1
  EXPECT_EQ(patch.material, 2u);
  EXPECT_EQ(patch.flags, 0x8001u);
  // Positions' interiors wait for the tessellation.
  EXPECT_EQ(patch.points[12].x, 0.0f);

  // Bones met twice keep their first entry.
  patch.weights[0].Add({0.25f, &boneA});
  patch.weights[4].Add({0.5f, &boneB});
  patch.weights[4].Add({0.75f, &boneA});
  patch.weights[11].Add({1.0f, &boneC});
  patch.weights[12].Add({1.0f, &boneC});  // interior lists are not consulted
  // List 0 gives boneA at 0.25, list 4 adds boneB and its second boneA at 0.75 is dropped, and
  // list 11 adds boneC: three bones in the order first met.
  patch.CollectBones();
  ASSERT_EQ(patch.bones.GetSize(), 3);
  EXPECT_EQ(patch.bones[0].bone, &boneA);
  EXPECT_EQ(patch.bones[0].weight, 0.25f);
  EXPECT_EQ(patch.bones[1].bone, &boneB);
  EXPECT_EQ(patch.bones[2].bone, &boneC);

  // The list's reference and this one make two. Holding it also keeps the patch alive after
  // ReleasePatches, so that its count can still be read.
  CRefPtr<CQuadPatch> held(&patch);
  EXPECT_EQ(held->GetRefCount(), 2u);
  ReleasePatches();
  EXPECT_EQ(QuadPatchList.GetSize(), 0);
  EXPECT_EQ(held->GetRefCount(), 1u);
}

TEST_F(PatchTest, AFourSidedPatchGivesAGridOfPointsOrTwoFlatTrianglesOverItsCorners) {
  // Flat: split along corner 0-2, each corner with its own weight list, texture corners found
  // in the order 0, 2, 1, then 3.
  {
    SCOPED_TRACE("flat");
    QuadBuffer buffer(0, 0, 1);
    AddQuadPatch(buffer.points, 1, 0);
    for (int k = 0; k < 4; ++k) LastQuad().weights[k].Add({0.1f * float(k + 1), &boneA});
    // The lists are sized after the patches are registered and before they are tessellated, here
    // for 2 triangles of 3 corners. The later calls pass at least three times the triangle count
    // they expect.
    SizeLists(6);
    LastQuad().Tessellate(0);
    ASSERT_EQ(PatchTriangles.GetSize(), 2);
    ASSERT_EQ(PatchPositions.GetSize(), 4);
    const CPatchTriangle& first = PatchTriangles[0];
    const CPatchTriangle& second = PatchTriangles[1];
    EXPECT_EQ((std::vector<int>{first.position[0], first.position[1], first.position[2], second.position[0],
                                second.position[1], second.position[2]}),
              (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Positions are numbered in corner order but texture points in the order they are found, so
    // corner 1 has texture index 2 and corner 2 has index 1.
    EXPECT_EQ((std::vector<int>{first.texcoord[0], first.texcoord[1], first.texcoord[2], second.texcoord[2]}),
              (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(first.material, 1u);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(PatchVertexWeights[k].GetSize(), 1);
      EXPECT_EQ(PatchVertexWeights[k][0].weight, 0.1f * float(k + 1));
    }
    // Corner 2 lies on the split and so belongs to both triangles. Its entries follow triangle
    // order: the second one names triangle 1, where it is corner 1.
    EXPECT_EQ(PatchVertexTriangles[2].GetSize(), 2);
    EXPECT_EQ(PatchVertexTriangles[2][1].triangle, 1u);
    EXPECT_EQ(PatchVertexTriangles[2][1].corner, 1u);
  }
  // The tables are shared and patches add to them, so they are emptied between cases; otherwise
  // this quad's corners would weld to those of the last one.
  Reset();
  {
    SCOPED_TRACE("one segment: split along corner 1-3");
    QuadBuffer buffer(0, 0, 1);
    AddQuadPatch(buffer.points, 0, 0);
    SizeLists(6);
    LastQuad().Tessellate(1);
    ASSERT_EQ(PatchTriangles.GetSize(), 2);
    // Points (i, j): corner 0, corner 1, corner 3, corner 2.
    EXPECT_FLOAT_EQ(PatchPositions[2].x, 1.0f);
    EXPECT_FLOAT_EQ(PatchPositions[2].y, 0.0f);
    // These are grid point numbers, not corner numbers. Both triangles use points 1 and 2, which
    // are corners 1 and 3, hence the other diagonal than in the flat case.
    EXPECT_EQ((std::vector<int>{PatchTriangles[0].position[0], PatchTriangles[0].position[1],
                                PatchTriangles[0].position[2], PatchTriangles[1].position[0],
                                PatchTriangles[1].position[1], PatchTriangles[1].position[2]}),
              (std::vector<int>{0, 1, 2, 1, 3, 2}));
  }
  for (int n = 2; n <= 5; ++n) {
    SCOPED_TRACE(n);
    Reset();
    QuadBuffer buffer(0, 0, 1);
    AddQuadPatch(buffer.Bulge(0.5f).points, 0, 0);
    SizeLists(6 * n * n);
    LastQuad().Tessellate(n);
    // The exact count shows that cells share their points: n = 2 gives 9 points for 8 triangles,
    // where separate corners would make 24.
    EXPECT_EQ(PatchPositions.GetSize(), (n + 1) * (n + 1));
    EXPECT_EQ(PatchUVs.GetSize(), (n + 1) * (n + 1));
    EXPECT_EQ(PatchTriangles.GetSize(), 2 * n * n);
  }
}

TEST_F(PatchTest, TheFlagsLeaveAPatchOutAtLevelZeroOrKeepItFlatAtEveryLevel) {
  for (int n : {0, 1, 4}) {
    Reset();
    QuadBuffer buffer(0, 0, 1);
    AddQuadPatch(buffer.Bulge(1).points, 0, kPatchNeverSubdivided);
    AddTriPatch(TriBuffer(1).points, 0, kPatchNeverSubdivided);
    SizeLists(100);
    LastQuad().Tessellate(n);
    LastTri().Tessellate(n);
    // Two triangles for the quad and one for the tri at each level. Subdivided at level 4 they
    // would give 32 and 16.
    EXPECT_EQ(PatchTriangles.GetSize(), 3) << n;
    EXPECT_EQ(PatchPositions.GetSize(), 4) << n;  // the tri's corners weld to the quad's
  }
  Reset();
  QuadBuffer buffer(0, 0, 1);
  AddQuadPatch(buffer.points, 0, kPatchLeftOutWhenFlat);
  AddTriPatch(TriBuffer(1).points, 0, kPatchLeftOutWhenFlat);
  SizeLists(9);
  LastQuad().Tessellate(0);
  LastTri().Tessellate(0);
  // A patch left out adds neither triangles nor points, so no unused entries stay behind in the
  // tables.
  EXPECT_EQ(PatchTriangles.GetSize(), 0);
  EXPECT_EQ(PatchPositions.GetSize(), 0);
  EXPECT_EQ(PatchUVs.GetSize(), 0);
  // The same registered patch can be tessellated again at another level, and from level 1 on the
  // flag no longer holds it back.
  LastQuad().Tessellate(1);
  EXPECT_EQ(PatchTriangles.GetSize(), 2);
}

TEST_F(PatchTest, AThreeSidedPatchGivesRowsFromEdgeOneTwoToCornerZeroOrOneFlatTriangle) {
  AddTriPatch(TriBuffer(1).points, 3, 0);
  SizeLists(12);
  LastTri().Tessellate(1);
  ASSERT_EQ(PatchTriangles.GetSize(), 1);
  ASSERT_EQ(PatchPositions.GetSize(), 3);
  // Row 0 runs from corner 1 to corner 2, the last row is corner 0.
  EXPECT_FLOAT_EQ(PatchPositions[0].y, 1.0f);
  EXPECT_FLOAT_EQ(PatchPositions[1].x, 1.0f);
  EXPECT_FLOAT_EQ(PatchPositions[2].x, 0.0f);
  EXPECT_FLOAT_EQ(PatchPositions[2].y, 0.0f);
  EXPECT_EQ(PatchTriangles[0].material, 3u);

  for (int n = 2; n <= 6; ++n) {
    SCOPED_TRACE(n);
    Reset();
    AddTriPatch(TriBuffer(1).points, 0, 0);
    SizeLists(3 * n * n);
    LastTri().Tessellate(n);
    // The rows shrink from n + 1 points to one, which sums to (n + 1)(n + 2) / 2: n = 3 gives 4 +
    // 3 + 2 + 1 = 10 points and 9 triangles. Index n is therefore the end of row 0.
    EXPECT_EQ(PatchPositions.GetSize(), (n + 1) * (n + 2) / 2);
    EXPECT_EQ(PatchTriangles.GetSize(), n * n);
    EXPECT_FLOAT_EQ(PatchPositions[0].y, 1.0f);  // corner 1
    EXPECT_FLOAT_EQ(PatchPositions[n].x, 1.0f);  // corner 2
    EXPECT_FLOAT_EQ(PatchPositions[n].y, 0.0f);
    // Every triangle winds as the patch does: clockwise seen from above.
    for (const CPatchTriangle& t : PatchTriangles) {
      const CMeshVec3& a = PatchPositions[t.position[0]];
      const CMeshVec3& b = PatchPositions[t.position[1]];
      const CMeshVec3& c = PatchPositions[t.position[2]];
      // This is twice the signed area in the xy plane, negative for clockwise. Corners 1, 2, 0 at
      // (0, 1), (1, 0), (0, 0) give -1; a triangle without area gives 0 and fails too.
      EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    }
  }
  // A straight edge stays straight: its quartic points sit at a quarter, half and three quarters.
  CTriPatch& patch = LastTri();
  // Raising a cubic with its points at 0, 1/3, 2/3 and 1 to degree four gives (0 + 3 * 1/3) / 4 =
  // 0.25 for the first inner point, and likewise 0.5 and 0.75.
  EXPECT_FLOAT_EQ(patch.points[12].y, 0.25f);
  EXPECT_FLOAT_EQ(patch.points[13].y, 0.5f);
  EXPECT_FLOAT_EQ(patch.points[14].y, 0.75f);
  EXPECT_FLOAT_EQ(patch.points[17].x, 0.75f);  // edge 1-2, from corner 1 on
  EXPECT_FLOAT_EQ(patch.points[17].y, 0.25f);
}

TEST_F(PatchTest, NeighbouringPatchesWeldTheirSharedEdgeAndALaterEvaluationGivesItsWeights) {
  QuadBuffer left(0, 0, 1), right(1, 0, 1);
  AddQuadPatch(left.Bulge(0.25f).points, 0, 0);
  // This reference outlives the next registration because the list holds counted references to
  // patches, not the patches themselves.
  CQuadPatch& first = LastQuad();
  AddQuadPatch(right.Bulge(0.25f).points, 0, 0);
  CQuadPatch& second = LastQuad();
  // The shared edge is the first's edge 2-3 and the second's edge 0-1, taken in opposite order.
  for (int k = 0; k < 12; ++k) {
    first.weights[k].Add({1.0f, &boneA});
    second.weights[k].Add({1.0f, &boneB});
  }
  // The bones are gathered once the edge weights are in place and before tessellation. The flat
  // case further up gets its corner weights without this call.
  first.CollectBones();
  second.CollectBones();
  SizeLists(2 * 6 * 9);
  first.Tessellate(3);
  second.Tessellate(3);
  // Each patch has 4 * 4 points at level 3, and the 4 on the common edge are stored once.
  EXPECT_EQ(PatchPositions.GetSize(), 16 + 16 - 4);
  EXPECT_EQ(PatchTriangles.GetSize(), 36);
  const i32 shared = FindPoint3(1.0f, 0.0f, 0.0f, PatchPositions);
  ASSERT_GE(shared, 0);
  // The second patch's weights replace the first's at the shared point: had they been appended,
  // there would be two entries here.
  ASSERT_EQ(PatchVertexWeights[shared].GetSize(), 1);
  EXPECT_EQ(PatchVertexWeights[shared][0].bone, &boneB);
  // Triangles do add up across patches. The point is corner 3 of the first, on its cell's diagonal
  // and so in two triangles, and corner 0 of the second, in one.
  EXPECT_EQ(PatchVertexTriangles[shared].GetSize(), 1 + 2);
}

TEST_F(PatchTest, EvaluatedPointsAndWeightsArePinnedBitForBit) {
  QuadBuffer buffer(0.5f, -0.25f, 1.5f, 0.1f);
  buffer.Bulge(0.7f);
  buffer.points[9].z += 0.3f;
  AddQuadPatch(buffer.points, 0, 0);
  CQuadPatch& quad = LastQuad();
  quad.weights[0].Add({1.0f, &boneA});
  quad.weights[2].Add({0.6f, &boneB});
  quad.weights[2].Add({0.4f, &boneA});
  quad.weights[5].Add({0.3f, &boneC});
  quad.CollectBones();
  TriBuffer tri(2.0f, 0.2f);
  tri.points[6].z += 0.9f;
  tri.points[10].z -= 0.4f;
  AddTriPatch(tri.points, 0, 0);
  LastTri().weights[1].Add({0.5f, &boneB});
  LastTri().CollectBones();
  SizeLists(200);
  // The order fixes the indices pinned below: the quad's 16 points take 0 to 15 and the triangle's
  // follow.
  quad.Tessellate(3);
  LastTri().Tessellate(3);
  // With four points to a row of the quad, index 5 is grid point (1, 1), 10 is (2, 2) and 15 is
  // corner 2. The triangle's row 0 takes 16 to 19 and row 1 takes 20 to 22.
  struct Pin {
    int index;
    unsigned x, y, z;
  };
  // Corner 2 exactly, the grid's inner points and two of the triangle's rows.
  const Pin pins[] = {{5, 0x3F7FFFFC, 0x3E7FFFFE, 0x3F8A9670}, {10, 0x3FBFFFFF, 0x3F400000, 0x3F88B0FC},
                      {15, 0x40000000, 0x3FA00000, 0x3DCCCCCD}, {17, 0x3F2AAAAB, 0x3FAAAAA8, 0x3E4CCCCC},
                      {22, 0x3FAAAAAB, 0x00000000, 0x3CB60B5E}};
  for (const Pin& pin : pins) {
    SCOPED_TRACE(pin.index);
    ASSERT_LT(pin.index, PatchPositions.GetSize());
    const CMeshVec3& p = PatchPositions[pin.index];
    EXPECT_EQ(Bits(p.x), pin.x);
    EXPECT_EQ(Bits(p.y), pin.y);
    EXPECT_EQ(Bits(p.z), pin.z);
  }
  // Point (1, 1) lies inside the patch and gets an entry for each of the three collected bones,
  // though only edge lists 0, 2 and 5 were filled.
  const CBoneWeightList& weights = PatchVertexWeights[5];
  ASSERT_EQ(weights.GetSize(), 3);
  EXPECT_EQ(Bits(weights[0].weight), 0x3E24A066u);
  EXPECT_EQ(Bits(weights[1].weight), 0x3C2F4D53u);
  EXPECT_EQ(Bits(weights[2].weight), 0x3CF2B9D3u);
}
