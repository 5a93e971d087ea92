// The editor's water: a surface poured at a corner spreads over every connected corner below
// it (or drains the connected water above a lowered surface), diagonals crossing a cell only
// along its drawn diagonal. The level heights (the water surfaces) are the only thing written.
#pragma once

#include "gamedata/cell_maps.h"
#include "platform/types.h"

// The corners a fill entered, both ends inclusive; a lone corner has x0 == x1.
struct CFillBox {
  i32 x0 = 0;
  i32 y0 = 0;
  i32 x1 = 0;
  i32 y1 = 0;
  // More than the corner it started from (a spread along one row or column counts too).
  bool SpreadBeyondStart() const { return x0 < x1 || y0 < y1; }
};

// From corner (x, y) of the level with surface level (0..6719).
CFillBox RaiseWaterFill(CLevelMaps& level, i32 x, i32 y, i32 surface);
CFillBox LowerWaterFill(CLevelMaps& level, i32 x, i32 y, i32 surface);
