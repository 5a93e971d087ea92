// Whether a cell's ground touches water: the test that sends a cell to the water path of the
// batch build and keeps terrain lights off water.
#pragma once

#include "platform/types.h"

// 1 when any of the nine grid points (x - 1 .. x + 1, y - 1 .. y + 1) has its water surface
// (low 13 bits of the height layer) above its altitude, else 0; points off the map are dry.
i32 IsNearWater(i32 x, i32 y);
