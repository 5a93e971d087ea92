// Tessellation of a three-sided patch: rows of points of the quartic Bézier triangle that its
// cubic edges are raised to, its texture net and its bone weights, or one flat triangle.
#include "mesh/patch_tables.h"

namespace {

// The cubic points of edge e, from its first corner on, and the quartic points they make.
constexpr i32 kCubicEdge[3][4] = {{0, 3, 4, 1}, {1, 5, 6, 2}, {2, 7, 8, 0}};
constexpr i32 kQuarticEdge[3][3] = {{12, 13, 14}, {15, 16, 17}, {18, 19, 20}};
constexpr float kElevation[3] = {0.75f, 0.5f, 0.25f};
constexpr i32 kTriWeightRule[3][3] = {{0, 8, 3}, {1, 4, 5}, {2, 6, 7}};

// Quartic point k of an edge: (q - p) * f + p over the cubic points k and k + 1.
float Elevated(float p, float q, float f) { return (q - p) * f + p; }

CMeshVec3 Elevated(const CMeshVec3& p, const CMeshVec3& q, float f) {
  return {Elevated(p.x, q.x, f), Elevated(p.y, q.y, f), Elevated(p.z, q.z, f)};
}

// The fifteen terms of the quartic at (a, b, c) with the net point each weighs.
CPatchTerms QuarticTerms(float a, float b, float c) {
  const i32 points[15] = {0, 1, 2, 12, 15, 18, 13, 16, 19, 14, 17, 20, 9, 10, 11};
  const float weights[15] = {c * c * c * c,        a * a * a * a,        b * b * b * b,        4.0f * c * c * c * a,
                             4.0f * a * a * a * b, 4.0f * b * b * b * c, 6.0f * c * c * a * a, 6.0f * a * a * b * b,
                             6.0f * b * b * c * c, 4.0f * c * a * a * a, 4.0f * a * b * b * b, 4.0f * b * c * c * c,
                             12.0f * c * c * a * b, 12.0f * a * a * b * c, 12.0f * a * b * b * c};
  CPatchTerms terms;
  terms.count = 15;
  for (i32 k = 0; k < 15; ++k) {
    terms.point[k] = points[k];
    terms.weight[k] = weights[k];
  }
  return terms;
}

}  // namespace

void CTriPatch::Tessellate(i32 n) {
  if (n == 0 && (flags & kPatchLeftOutWhenFlat)) return;
  CPatchIndexList positionIndices, texcoordIndices;
  if ((flags & kPatchNeverSubdivided) == 0 && n >= 1) {
    SetInteriorPoints(points, kTriInteriorRule, 3, 9);
    for (i32 k = 0; k < 3; ++k) MakeInteriorWeights(k);
    for (i32 e = 0; e < 3; ++e) ElevateEdge(e);
    for (i32 e = 0; e < 3; ++e) ElevateEdgeWeights(e);
    const float step = 1.0f / float(n);
    for (i32 r = 0; r <= n; ++r) {
      const i32 m = n - r;
      for (i32 j = 0; j <= m; ++j) {
        const float b = float(j) * step;
        const float a = float(m) * step - b;
        const float c = (1.0f - a) - b;
        Evaluate(a, b, c, positionIndices, texcoordIndices);
      }
    }
    i32 s = 0;
    for (i32 r = 0; r < n; ++r) {
      const i32 w = n - r;
      for (i32 k = 0; k < w; ++k) {
        AppendListedTriangle(positionIndices, texcoordIndices, s + k, s + k + 1, s + k + w + 1, material, flags);
        if (k != w - 1)
          AppendListedTriangle(positionIndices, texcoordIndices, s + k + 1, s + k + w + 2, s + k + w + 1, material,
                               flags);
      }
      s += w + 1;
    }
    return;
  }
  for (i32 k = 0; k < 3; ++k) positionIndices.Add(AddFlatCorner(points[k], weights[k]));
  for (i32 k = 0; k < 3; ++k) texcoordIndices.Add(AddOrFindPatchUV(texturePoints[k]));
  AppendListedTriangle(positionIndices, texcoordIndices, 0, 1, 2, material, flags);
}

void CTriPatch::Evaluate(float a, float b, float c, CPatchIndexList& positionIndices,
                         CPatchIndexList& texcoordIndices) {
  EvaluatePatchPoint(QuarticTerms(a, b, c), points, texturePoints, weights, bones, positionIndices, texcoordIndices);
}

void CTriPatch::MakeInteriorWeights(i32 k) { SetMeanWeights(weights[9 + k], weights, kTriWeightRule[k], bones); }

void CTriPatch::ElevateEdge(i32 edge) {
  const i32* cubic = kCubicEdge[edge];
  for (i32 k = 0; k < 3; ++k) {
    const i32 to = kQuarticEdge[edge][k];
    points[to] = Elevated(points[cubic[k]], points[cubic[k + 1]], kElevation[k]);
    texturePoints[to] = Elevated(texturePoints[cubic[k]], texturePoints[cubic[k + 1]], kElevation[k]);
  }
}

void CTriPatch::ElevateEdgeWeights(i32 edge) {
  const i32* cubic = kCubicEdge[edge];
  for (const CBoneWeight& entry : bones) {
    float w[4];
    for (i32 k = 0; k < 4; ++k) w[k] = WeightOfBone(weights[cubic[k]], entry.bone);
    for (i32 k = 0; k < 3; ++k)
      weights[kQuarticEdge[edge][k]].Add(CBoneWeight{Elevated(w[k], w[k + 1], kElevation[k]), entry.bone});
  }
}

void CTriPatch::CollectBones() { CollectPatchBones(weights, 9, bones); }
