#include "terrain/terrain_shading.h"

#include <algorithm>

i32 LoadSurfaceTextures(const char*) { return 1; }

void CTerrainX::SetDistanceShading(const float parameters[3]) {
  std::copy_n(parameters, 3, distanceShading);
}

void CTerrainX::SetUnderwaterShading(const float parameters[3]) {
  std::copy_n(parameters, 3, underwaterShading);
}
