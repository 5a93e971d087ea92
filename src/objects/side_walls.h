// Walls on cell sides: side-blocking passives that close the step across the side they
// stand on, and the diagonal steps that pass such a side.
#pragma once

#include "platform/types.h"

// 1 when a side-blocking passive on one of the two cells has its side between them.
i32 IsSideBlockedByPassive(i32 x0, i32 y0, i32 level, i32 x1, i32 y1);
// For neighbouring cells of one level; other levels answer 0, the same cell 1.
i32 IsStepBlockedByWall(i32 x0, i32 y0, i32 level0, i32 x1, i32 y1, i32 level1);
