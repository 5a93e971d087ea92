/*
 * Runs the registered patches through one tessellation and finishes the shared vertices.
 * TessellatePatches picks one segment count for all patches, refuses a pass over budget before
 * emitting anything, and lets each patch append to the shared tables. Normals and weight limits
 * follow only after the last patch, because patches can share positions.
 */
#include "mesh/patch_pass.h"

#include <cassert>
#include <cmath>

#include "mesh/patch_tables.h"

namespace {

constexpr i32 kHighestLevel = 15;

// Computes d2 x d1, not yet scaled. For (0,0,0), (1,0,0), (0,1,0) the result is (0,0,-1), so the
// winding decides the side it points to.
CMeshVec3 FaceNormal(const CPatchTriangle& triangle) {
  const CMeshVec3& p0 = PatchPositions[triangle.position[0]];
  const CMeshVec3& p1 = PatchPositions[triangle.position[1]];
  const CMeshVec3& p2 = PatchPositions[triangle.position[2]];
  const CMeshVec3 d1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  const CMeshVec3 d2{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const CMeshVec3 f{d1.z * d2.y - d1.y * d2.z, d1.x * d2.z - d1.z * d2.x, d1.y * d2.x - d1.x * d2.y};
  return f;
}

// v scaled to length 1; a vector of no length (a degenerate face, normals that cancel) has no
// direction, and points up rather than becoming NaN.
CMeshVec3 Normalised(const CMeshVec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const float scale = 1.0f / length;
  if (!(length > 0.0f) || !std::isfinite(scale)) return {0.0f, 0.0f, 1.0f};
  return {v.x * scale, v.y * scale, v.z * scale};
}

// What the patches emit at n segments.
i64 EmittedTriangles(i32 n) {
  i64 count = 0;
  const auto emitted = [n](u32 flags, i64 flat, i64 perSquare) -> i64 {
    // With n 0 a patch is flat, one triangle or two for a quad, unless its flag leaves it out. One
    // three-sided patch and one quad at n = 4 give 16 + 32 = 48.
    if (n == 0) return (flags & kPatchLeftOutWhenFlat) ? 0 : flat;
    return (flags & kPatchNeverSubdivided) ? flat : perSquare * n * n;
  };
  for (const CRefPtr<CTriPatch>& patch : TriPatchList) count += emitted(patch->flags, 1, 1);
  for (const CRefPtr<CQuadPatch>& patch : QuadPatchList) count += emitted(patch->flags, 2, 2);
  return count;
}

}  // namespace

// Level 1 asks for 2 segments, level 15 for 16; 0 means flat. The cap keeps b * n * n within the
// budget: 100 quads give b = 200, 30000 / 200 = 150 and a cap of 12, so 28800 triangles at most.
// Above b = 30000 the cap is 0. The counts must not both be 0, since b is a divisor.
i32 PatchSegments(i32 level, i32 triCount, i32 quadCount) {
  if (level < 0 || level > kHighestLevel) level = 0;
  i32 n = level == 0 ? 0 : level + 1;
  const i64 b = i64(triCount) + 2 * i64(quadCount);
  const i32 cap = i32(std::sqrt(double(kMaxPatchTriangles / b)));
  if (n > cap) n = cap;
  return n;
}

CPatchPassResult TessellatePatches(i32 level) {
  const i32 triCount = TriPatchList.GetSize(), quadCount = QuadPatchList.GetSize();
  assert(triCount + quadCount > 0 && "a pass needs a registered patch");
  ClearPatchTables();
  if (triCount + quadCount == 0) return CPatchPassResult::kDone;
  const i32 n = PatchSegments(level, triCount, quadCount);
  if (EmittedTriangles(n) > kMaxPatchTriangles) return CPatchPassResult::kTooManyTriangles;
  const i32 perPatch = n > 0 ? 3 * n * n : 3;
  // One list per triangle corner is the upper bound, reached if no positions merge. The lists can
  // therefore outnumber the positions, and loops run over PatchPositions instead.
  const i32 lists = (triCount + 2 * quadCount) * perPatch;
  PatchVertexTriangles.SetSize(lists);
  PatchVertexWeights.SetSize(lists);
  for (CRefPtr<CTriPatch>& patch : TriPatchList) patch->Tessellate(n);
  for (CRefPtr<CQuadPatch>& patch : QuadPatchList) patch->Tessellate(n);
  if (PatchPositions.GetSize() > kMaxPatchPositions) {
    ClearPatchTables();
    return CPatchPassResult::kTooManyPositions;
  }
  ComputePatchNormals();
  for (i32 i = 0; i < PatchPositions.GetSize(); ++i) LimitVertexWeights(i);
  return CPatchPassResult::kDone;
}

void ComputePatchNormals() {
  // Scaled before summing, so large and small triangles count equally at a vertex.
  for (CPatchTriangle& triangle : PatchTriangles) triangle.faceNormal = Normalised(FaceNormal(triangle));
  for (i32 i = 0; i < PatchPositions.GetSize(); ++i) SmoothVertexNormal(i);
}

void SmoothVertexNormal(i32 i) {
  const CMeshTable<CTriangleRef>& uses = PatchVertexTriangles[i];
  CMeshVec3 sum;
  for (const CTriangleRef& use : uses) {
    const CMeshVec3& face = PatchTriangles[i32(use.triangle)].faceNormal;
    sum.x += face.x;
    sum.y += face.y;
    sum.z += face.z;
  }
  const i32 normal = PatchNormals.AddOrFind(Normalised(sum));
  for (const CTriangleRef& use : uses) PatchTriangles[i32(use.triangle)].normal[use.corner] = normal;
}

// Lists of one or two entries are left unscaled. Weights 0.5, 0.3, 0.2 give s = 0.8, then 0.3 +
// 0.2 * 0.3 / 0.8 = 0.375 for the second and 0.625 for the largest.
void LimitVertexWeights(i32 i) {
  CBoneWeightList& list = PatchVertexWeights[i];
  if (list.GetSize() <= 2) return;
  i32 largest = 0, second = 1;
  if (list[1].weight > list[0].weight) largest = 1, second = 0;
  for (i32 k = 2; k < list.GetSize(); ++k) {
    if (list[k].weight > list[largest].weight) {
      second = largest;
      largest = k;
    } else if (list[k].weight > list[second].weight) {
      second = k;
    }
  }
  const float s = list[largest].weight + list[second].weight;
  // Two weights of 0 have no share to scale to; they stay as they are rather than become NaN.
  if (s != 0.0f) {
    list[second].weight = list[second].weight + (1.0f - s) * list[second].weight / s;
    list[largest].weight = 1.0f - list[second].weight;
  }
  // Runs backwards so that a removal does not shift entries still to be visited.
  for (i32 k = list.GetSize() - 1; k >= 0; --k)
    if (k != largest && k != second) list.RemoveAt(k);
}
