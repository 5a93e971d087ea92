// The nearest place where a unit may stand: a breadth-first search over the 8-neighbourhood
// outwards from a start cell, within the world less its border.
#pragma once

#include "platform/types.h"

class CGeneric;
class CLevelMaps;

// Among cells at the same number of steps the one queued first wins: around a cell +x, -x,
// +y, -y, then the diagonals (+x +y), (-x +y), (+x -y), (-x -y). The start cell itself is
// tested whether or not it lies inside the world's bounds; a start off the map finds
// nothing. 1 and the cell written, or 0 and nothing written for no unit or no such cell.
// Logic thread only: it keeps static work areas.
i32 FindFreeUnitPlace(const CLevelMaps& world, CGeneric* unit, i32 layer, i32 x, i32 y,
                      i32& outX, i32& outY);
// The cells the latest search tested.
i32 FreeUnitPlaceCellsTested();
