// The cells of a line between two cells, as line commands lay them: a thin line steps
// through one corner cell at each diagonal move, a thick one through both.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

inline constexpr i32 kCellLineThin = 1;

// Empties out, then lists the cells (x, y, 0) from (x0, y0) to (x1, y1); any mode other than
// kCellLineThin lays a thick line.
void TraceCellLine(i32 x0, i32 y0, i32 x1, i32 y1, i32 mode, CMapPosArray& out);
