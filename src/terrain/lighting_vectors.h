// The three lighting vectors of every grid point, index x x 256 + y, which the cell batches
// copy into their vertices. Filled for the level by the shader path's init and point by point
// by CTerrainX::RecomputeCell after an edit.
#pragma once

#include "platform/types.h"

struct CLightingVectorTables {
  float first[256 * 256][3] = {};
  float second[256 * 256][3] = {};
  float third[256 * 256][3] = {};

  // Computes and stores the vectors of grid point (x, y); nothing for a point off the map.
  void Recompute(i32 x, i32 y);
};

extern CLightingVectorTables LightingVectors;
