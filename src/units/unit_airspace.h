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
// The height of a plan nibble (level + 1; 0 lies a level below level 0) over (x, y).
inline i32 PlanNibbleHeight(i32 x, i32 y, i32 nibble) { return AltitudeLevelHeight(x, y, nibble - 1); }
// The cell's ground in height units (the height of its level 0), and in whole levels.
i32 GroundStepOf(i32 x, i32 y);
i32 GroundLevelCountOf(i32 x, i32 y);
// Byte k of a plan: the entry level + 1 in the low nibble, the exit level + 1 in the high one.
inline u32 PlanByte(u64 airLevels, i32 k) { return u32((airLevels >> (8 * k)) & 0xFF); }
inline i32 EntryNibble(u64 airLevels) { return i32(airLevels & 15); }
inline i32 ExitNibble(u64 airLevels) { return i32((airLevels >> 4) & 15); }
// Sets (on) or clears the levels of one plan byte over (x, y), with the margin.
void MarkPlanByte(i32 on, i32 x, i32 y, u32 levels, i32 margin);
// The height at which the unit would stand on the ground of cell (x, y).
i32 StandingHeightAt(CUnit& unit, i32 x, i32 y);
