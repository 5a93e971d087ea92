// The cell-line tracer of line commands.
#include "objects/cell_line.h"

void TraceCellLine(i32, i32, i32, i32, i32, CMapPosArray& out) { out.SetSize(0); }
