// Tessellation of a four-sided patch: a grid of points of the bicubic Bézier patch, its texture
// net and its bone weights, or two flat triangles over the corners.
#include "mesh/patch_tables.h"

namespace {

// Net point of grid place [i][j], i along u, j along v: corner 0 at (0, 0), 1 at (0, 1), 2 at
// (1, 1), 3 at (1, 0).
constexpr i32 kQuadGrid[4][4] = {{0, 4, 5, 1}, {11, 12, 13, 6}, {10, 15, 14, 7}, {3, 9, 8, 2}};
// Corner and the two handle lists whose mean is interior list k, in the order they are added.
constexpr i32 kQuadWeightRule[4][3] = {{0, 11, 4}, {1, 5, 6}, {2, 7, 8}, {3, 9, 10}};

void Bernstein(float t, float out[4]) {
  const float s = 1.0f - t;
  out[0] = s * s * s;
  out[1] = 3.0f * t * s * s;
  out[2] = 3.0f * t * t * s;
  out[3] = t * t * t;
}

}  // namespace

void CQuadPatch::Tessellate(i32 n) {
  if (n == 0 && (flags & kPatchLeftOutWhenFlat)) return;
  if ((flags & kPatchNeverSubdivided) == 0 && n >= 1) {
    SetInteriorPoints(points, kQuadInteriorRule, 4, 12);
    for (i32 k = 0; k < 4; ++k) MakeInteriorWeights(k);
    CPatchIndexList positionIndices, texcoordIndices;
    const float step = 1.0f / float(n);
    for (i32 i = 0; i <= n; ++i)
      for (i32 j = 0; j <= n; ++j) Evaluate(float(i) * step, float(j) * step, positionIndices, texcoordIndices);
    for (i32 i = 0; i < n; ++i) {
      for (i32 j = 0; j < n; ++j) {
        const i32 a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
        AppendListedTriangle(positionIndices, texcoordIndices, a, b, c, material, flags);
        AppendListedTriangle(positionIndices, texcoordIndices, b, d, c, material, flags);
      }
    }
    return;
  }
  CPatchIndexList positionIndices, texcoordIndices;
  for (i32 k = 0; k < 4; ++k) positionIndices.Add(AddFlatCorner(points[k], weights[k]));
  // The texture corners are found in the order 0, 2, 1, then 3 with the second triangle.
  texcoordIndices.SetSize(4);
  texcoordIndices[0] = AddOrFindPatchUV(texturePoints[0]);
  texcoordIndices[2] = AddOrFindPatchUV(texturePoints[2]);
  texcoordIndices[1] = AddOrFindPatchUV(texturePoints[1]);
  AppendListedTriangle(positionIndices, texcoordIndices, 0, 1, 2, material, flags);
  texcoordIndices[3] = AddOrFindPatchUV(texturePoints[3]);
  AppendListedTriangle(positionIndices, texcoordIndices, 0, 2, 3, material, flags);
}

void CQuadPatch::Evaluate(float u, float v, CPatchIndexList& positionIndices, CPatchIndexList& texcoordIndices) {
  float bu[4], bv[4];
  Bernstein(u, bu);
  Bernstein(v, bv);
  CPatchTerms terms;
  terms.count = kPoints;
  for (i32 i = 0; i < 4; ++i) {
    for (i32 j = 0; j < 4; ++j) {
      terms.point[4 * i + j] = kQuadGrid[i][j];
      terms.weight[4 * i + j] = bu[i] * bv[j];
    }
  }
  EvaluatePatchPoint(terms, points, texturePoints, weights, bones, positionIndices, texcoordIndices);
}

void CQuadPatch::MakeInteriorWeights(i32 k) { SetMeanWeights(weights[12 + k], weights, kQuadWeightRule[k], bones); }

void CQuadPatch::CollectBones() { CollectPatchBones(weights, 12, bones); }
