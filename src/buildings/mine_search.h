// Finding the mine that lies on a cell.
#pragma once

#include "core/base_objects.h"
#include "objects/map_object.h"

// True and a counted reference when a mine lies on the cell and level; looked for only where
// the cell-flag byte marks mines.
bool FindMineAtCell(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out);
