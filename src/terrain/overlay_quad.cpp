// The decals' hand-off to the overlay triangle set: one cell quad as two triangles.
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"

void CTerrainX::AddOverlayQuad(const CTerrainOverlayBatch::Record* corners, u32 diagonal, CTexture* texture) {
  if (corners == nullptr) return;
  static constexpr u32 kOnDiagonal[2][3] = {{2, 1, 0}, {3, 1, 2}};
  static constexpr u32 kOtherwise[2][3] = {{3, 1, 0}, {2, 3, 0}};
  const u32(&split)[2][3] = diagonal != 0 ? kOnDiagonal : kOtherwise;
  for (const u32(&triangle)[3] : split) {
    const CTerrainOverlayBatch::Record three[3] = {corners[triangle[0]], corners[triangle[1]], corners[triangle[2]]};
    TerrainTriangleSet.AddTriangle(three, texture, 0);
  }
}
