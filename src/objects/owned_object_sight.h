// How an owned object sees: the lines of sight over the terrain and through the tunnels of
// the upper layer, and the day cycle's night. The scans themselves are COwnedObject's
// UpdateSight, ScanSightSurface and ScanSightUnderground.
#pragma once

#include "platform/types.h"

// In fine units (1/256 cell, heights in height units). False when the terrain under a point
// between the two rises above the line; the end points themselves are not tested.
bool HasTerrainLineOfSight(i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1);
// False when a point between the two leaves the cells with a layer-1 floor.
bool HasTunnelLineOfSight(i32 x0, i32 y0, i32 x1, i32 y1);
// The day cycle runs 256 steps of 64 ticks; 81..194 is day.
bool IsNightAtTick(u32 tick);
