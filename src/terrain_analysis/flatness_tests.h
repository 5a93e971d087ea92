// Read-only tests on the altitude map: whether a cell is flat enough to work on, and whether
// a building site can be levelled to its mean altitude.
#pragma once

#include "platform/types.h"
#include "gamedata/cell_maps.h"

// Corners in the order (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1). Answers 1 or 0.
i32 IsQuadFlat(const i32 corners[4]);
// The fold of a cell across its diagonal (through corners 0 and 2 when diagonal02).
i32 CellFold(const i32 corners[4], bool diagonal02);
// site: footprint cells, both ends inclusive; bounds: the level rectangle. Answers 1 with the
// level in height, else 0 with height untouched; spare is always set to 0.
i32 ScanTerrainSlope(const CCellRect& site, const CCellRect& bounds, i32& height, i32& spare);
