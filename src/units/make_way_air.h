// The airborne side of the make-way negotiation: a flyer makes room by climbing into free
// altitude levels over its cell or by drifting to a cell where the airspace is less crowded.
// The ground side (unit_make_way.cpp) calls these for units of a flying class.
#pragma once

#include "units/unit.h"

// The memoised evaluation of one unit in the running negotiation; nesting counts the units
// asked before it.
i32 EvaluateMakeWayNested(CUnit& unit, u32 request, i32 depth, u64 steps, u32 forbidden, i32 climb,
                          i32 nesting);
// The flyer's cheapest way: a climb (low nibble of waitDirs 9 + climb) or a relief direction.
i32 EvaluateMakeWayInAir(CUnit& unit, i32 depth, u64 steps, u32 forbidden, i32 climb, i32 nesting);
// Carries the flyer's chosen move (d = low nibble of waitDirs) out; the ticks until it is done.
i32 ExecuteMakeWayInAir(CUnit& unit, i32 d, i32 cost);
// The flyer holding altitude level `level` over the cell, or null.
CUnit* FlyerHoldingLevel(i32 x, i32 y, i32 level, const CUnit* self);
// The waiting ticks a make-way cost stands for: 1 for none or past 4095.
inline u16 WaitTicksOfCost(i32 cost) { return u16(cost <= 0 || cost > 4095 ? 1 : cost); }
