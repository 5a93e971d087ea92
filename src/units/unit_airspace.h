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
// The levels over (x, y) a flier cannot take: reserved ones and those below the cell's
// elevation step. The aircraft bit (15) is not a reservation.
u16 AirspaceBlocked(i32 x, i32 y);
// The height (z word, low 13 bits) of altitude level n over (x, y).
i32 AltitudeLevelHeight(i32 x, i32 y, i32 level);
// The level an aircraft sets down from: 0 over open ground, else one above the elevation step.
i32 LandingLevel(i32 x, i32 y);
