// What the mesh drawing asks of the terrain renderer above it: the local light of a map cell,
// and lights added to the terrain's light map for the frame. Without a terrain renderer no cell
// has a light of its own and every cell is fully bright, and the lights reach no ground.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class ITerrainLights {
 public:
  virtual ~ITerrainLights() = default;
  // Red, green, blue and fog factor of the cell at (cell x << 8, cell y << 8) into light: the
  // colour the terrain lights add to the cell (0 where none shines) and its brightness (1 full).
  // A cell outside the map leaves light as it was.
  virtual void CellLocalLight(i32 x8, i32 y8, float light[4]);
  // A light at (x, y) in 1/256 cell with colour (0..1 each) and intensity.
  virtual void AddGroundLight(i32 x, i32 y, const float colour[3], float intensity) {
    (void)x, (void)y, (void)colour, (void)intensity;
  }
  // An effect's coloured point light at (x, y, z) in 1/256 cell.
  virtual void AddEffectLight(i32 x, i32 y, i32 z, float r, float g, float b) {
    (void)x, (void)y, (void)z, (void)r, (void)g, (void)b;
  }
  // A beam's coloured light along the line between two map points in 1/256 cell.
  virtual void AddLineLight(i32 x0, i32 y0, i32 x1, i32 y1, float r, float g, float b) {
    (void)x0, (void)y0, (void)x1, (void)y1, (void)r, (void)g, (void)b;
  }
  // The same for a head light while the view is underground.
  virtual void AddTunnelHeadLight(i32 x, i32 y, const float colour[3], float intensity) {
    (void)x, (void)y, (void)colour, (void)intensity;
  }
};
extern CServiceSlot<ITerrainLights> terrainLights;

// The local light of the cell under (x, y) in cells; off the map no light of its own and full
// brightness.
void CellLightUnder(float x, float y, float light[4]);
