// The 88-byte vertex of every cell batch, in the order the device buffer and the terrain
// effects read it. Fields the builder gives no value stay zero.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct TerrainVertex {
  float x = 0.0f, y = 0.0f;  // the grid point, in cells
  float z = 0.0f;            // height / 256
  float reserved0[3] = {};
  u32 colour = 0;  // alpha = brightness, then red, green, blue
  float lighting[3][3] = {};  // the grid point's three lighting vectors
  float u = 0.0f, v = 0.0f;   // on the tile image
  float underwater = 0.0f;    // 1 at the surface, less with depth; the Underwater kind only
  float reserved1 = 0.0f;
  float s = 0.0f, t = 0.0f;  // the corner's offset in its cell, 0 or 1
};
static_assert(sizeof(TerrainVertex) == 88);
static_assert(offsetof(TerrainVertex, colour) == 24 && offsetof(TerrainVertex, lighting) == 28);
static_assert(offsetof(TerrainVertex, u) == 64 && offsetof(TerrainVertex, underwater) == 72);
static_assert(offsetof(TerrainVertex, s) == 80);
