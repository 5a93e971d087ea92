// The distance and underwater fog parameters (scale, exponent, offset) that the environment
// gives the terrain renderer.
#pragma once

#include "platform/types.h"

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
