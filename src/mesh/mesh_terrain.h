// What the meshes ask of the terrain renderer above: lights added to its light map for the
// frame. Unserved, the lights reach no ground.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IMeshTerrain {
 public:
  virtual ~IMeshTerrain() = default;
  // A light at (x, y) in 1/256 cell with colour (0..1 each) and intensity.
  virtual void AddGroundLight(i32 x, i32 y, const float colour[3], float intensity) {
    (void)x, (void)y, (void)colour, (void)intensity;
  }
  // The same for a head light while the view is underground.
  virtual void AddTunnelHeadLight(i32 x, i32 y, const float colour[3], float intensity) {
    (void)x, (void)y, (void)colour, (void)intensity;
  }
};
extern CServiceSlot<IMeshTerrain> meshTerrain;
