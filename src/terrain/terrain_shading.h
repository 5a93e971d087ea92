// The least the environment needs of the terrain renderer: loading a terrain set's surface
// textures, and the distance and underwater fog parameters (scale, exponent, offset) it keeps.
#pragma once

#include "platform/types.h"

// 1; the textures come with the terrain renderer.
i32 LoadSurfaceTextures(const char* textureFileName);

class CTerrainX {
 public:
  static void SetDistanceShading(const float parameters[3]);
  static void SetUnderwaterShading(const float parameters[3]);
  static const float* DistanceShading() { return distanceShading; }
  static const float* UnderwaterShading() { return underwaterShading; }

 private:
  static inline float distanceShading[3] = {};
  static inline float underwaterShading[3] = {};
};
