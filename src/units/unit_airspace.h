// The airspace that aircraft hold over cells: one bit per altitude level in the cell's flier
// word. The flight planner reserves along its plan; placement and removal use these.
#pragma once

#include "platform/types.h"

class CUnit;

// The wind strength in a world's wind values; aircraft do not lift from 12 on.
inline constexpr i32 kWindStrengthField = 5;

inline constexpr i32 kTopAltitudeLevel = 14;

// Sets (on) or clears the levels from..to (either order) widened by the margin on both sides,
// clipped to 0..14; nothing off the map.
void MarkAirspaceLevels(i32 on, i32 x, i32 y, i32 from, i32 to, i32 margin);
// Frees the ranges held over the planned cells after (x, y) (bytes 1..7 of airLevels, along the
// step queue) and keeps byte 0 of the plan.
void ReleaseAirspacePlan(CUnit& unit, i32 x, i32 y, i32 margin);
// A plan that a loaded unit may keep: bytes 0..6 only, none empty before a held one.
bool IsAirPlanWellFormed(u64 airLevels);
