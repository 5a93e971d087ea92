// What the mesh drawing asks of the terrain renderer above it: the local light of a map cell.
// Without a terrain renderer every cell is fully lit and unfogged.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class ITerrainLights {
 public:
  virtual ~ITerrainLights() = default;
  // Red, green, blue and fog factor of the cell at (cell x << 8, cell y << 8) into light; a
  // cell outside the map leaves light as it was.
  virtual void CellLocalLight(i32 x8, i32 y8, float light[4]);
};
extern CServiceSlot<ITerrainLights> terrainLights;
