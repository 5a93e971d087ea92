/*
 * Copies the three distance and three underwater fog parameters into CTerrainX's static arrays.
 */
#include "terrain/terrain_shading.h"

#include <algorithm>

void CTerrainX::SetDistanceShading(const float parameters[3]) {
  std::copy_n(parameters, 3, distanceShading);
}

void CTerrainX::SetUnderwaterShading(const float parameters[3]) {
  std::copy_n(parameters, 3, underwaterShading);
}
