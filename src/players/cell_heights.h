// Heights of a cell as the deliveries and strikes place things on it; 0 off the maps.
#pragma once

#include "platform/types.h"

// The higher of the cell's altitude and its height layer, both within 13 bits.
i32 CellGroundHeight(i32 x, i32 y);
i32 CellAltitude(i32 x, i32 y);
