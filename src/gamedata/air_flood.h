// The flood of fliers over the flight map of a whole world, and the step code down it.
// Cells of height class 15 are never entered; climbing between classes and cells that fliers
// occupy cost extra.
#pragma once

#include "gamedata/cell_maps.h"
#include "platform/types.h"

// Distance of (x1, y1) from (x2, y2) inside the world's rect, 0 when it is not reached.
u16 AirFlood(const CCellRect& world, i32 x1, i32 y1, i32 x2, i32 y2);
// Up to 19 steps from (x, y) down the last AirFlood; bit 57 on its target.
u64 AirStepCode(i32 x, i32 y);
