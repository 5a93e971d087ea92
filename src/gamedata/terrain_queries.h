// Height queries on map positions: bilinear ground and water heights, and the standing
// height of a cell by its kind.
#pragma once

#include "core/base_objects.h"
#include "core/types.h"

// Both write the height into pos.z (water: the whole z, layer bits cleared) and answer it.
u16 ComputeGroundHeight(CMapPos& pos);
u16 ComputeWaterHeight(CMapPos& pos);
// Water kinds stand on the water surface, the others on the ground, at the cell's centre.
// Cells off the map answer the empty level's ground height.
u16 GetCellStandingHeight(i32 x, i32 y);
