// The lighting-vector tables and their refresh.
#include "terrain/lighting_vectors.h"

#include <algorithm>

#include "terrain/terrain_core.h"

// Splits the nine floats of one computation over three tables at one shared index, ignoring points
// off the grid.
CLightingVectorTables LightingVectors;

void CLightingVectorTables::Recompute(i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= kTerrainGridSize || y >= kTerrainGridSize) return;
  float vectors[9];
  CTerrainX::ComputeLightingVectors(x, y, vectors);
  // With a grid size of 256, point (2, 5) lands at 2 x 256 + 5 = 517.
  const i32 at = x * kTerrainGridSize + y;
  std::copy_n(vectors, 3, first[at]);
  std::copy_n(vectors + 3, 3, second[at]);
  std::copy_n(vectors + 6, 3, third[at]);
}

void CTerrainX::RecomputeCell(u32 x, u32 y) {
  if (x < u32(kTerrainGridSize) && y < u32(kTerrainGridSize)) LightingVectors.Recompute(i32(x), i32(y));
}
