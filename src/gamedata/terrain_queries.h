// Height queries on map positions: bilinear ground and water heights, and the standing
// height of a cell by its kind.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

// Both write the height into pos.z (water: the whole z, layer bits cleared) and answer it.
u16 ComputeGroundHeight(CMapPos& pos);
u16 ComputeWaterHeight(CMapPos& pos);
// max(ground height, water height - 32), written into the height bits of pos.z.
u16 GroundOrLoweredWaterHeight(CMapPos& pos);
// The deck height of the bridge standing on a bridge cell, or -1 without one; filled in by
// the passive objects, which the maps know nothing of.
extern i32 (*bridgeDeckHeight)(i32 x, i32 y);
// The deck of the bridge on (x, y) when it is a bridge cell with a bridge, else -1.
i32 BridgeDeckAt(i32 x, i32 y);
// At the cell's centre: water kinds on the water surface, kind 6 on the ground or lowered
// water, the others on the ground; a higher bridge deck wins. Cells off the map answer the
// empty level's ground height.
u16 GetCellStandingHeight(i32 x, i32 y);
