// The blended skin batch's hardware blending, chosen once per device from its blend matrix
// count: 2 gives one weight per vertex, 4 three; any other count leaves it off. Every check
// also gives the transparency queue 20 fresh buckets of 1000 triangles.
#pragma once

#include "platform/types.h"

struct CHardwareBlend {
  u32 vertexBlend = 0;   // the vertex-blend render state
  u32 vertexFormat = 0;  // the flexible vertex format of the blend vertices
  u32 matrixCount = 0;
};
extern CHardwareBlend HardwareBlend;

void CheckHardwareBones(u32 maxVertexBlendMatrices);
