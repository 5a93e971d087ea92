// Height queries on map positions: bilinear ground and water heights, and the standing
// height of a cell by its kind.
#pragma once

#include "core/base_objects.h"
#include "core/types.h"

// Both write the height into pos.z (water: the whole z, layer bits cleared) and answer it.
u16 ComputeGroundHeight(CMapPos& pos);
u16 ComputeWaterHeight(CMapPos& pos);
// max(ground height, water height - 32), written into the height bits of pos.z.
u16 GroundOrLoweredWaterHeight(CMapPos& pos);
// At the cell's centre: water kinds on the water surface, kind 6 on the ground or lowered
// water, the others on the ground (bridge decks come with the objects that carry them).
// Cells off the map answer the empty level's ground height.
u16 GetCellStandingHeight(i32 x, i32 y);
