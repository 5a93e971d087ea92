// What the objects on the map redo after the editor changed the cells of a rectangle.
#pragma once

#include "platform/types.h"

// The rectangle is inclusive; both grow it by a cell on every side inside the current world
// and answer 1 when they asked at least one object standing at the level.
// Structures close their passage edges again.
i32 ReapplyStructureEdges(i32 x0, i32 y0, i32 x1, i32 y1, i32 level);
// Every object follows the changed terrain.
i32 ResettleObjectsInRect(i32 x0, i32 y0, i32 x1, i32 y1, i32 level);
