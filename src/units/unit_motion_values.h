// Values the movement files of a unit share: step answers, curve and goal bits, the waits and the
// height a flier stands at.
#pragma once

#include "platform/types.h"
#include "units/unit.h"

// A step answer: the unit's route guidance was taken over by another planner.
inline constexpr i32 kGuidanceTakenOver = i32(0x80000002u);
// Regions of the old route a new search keeps.
inline constexpr i32 kReusedRouteRegions = 4;
// A step's curve code bit: the segment is driven backwards.
inline constexpr u8 kBackwardCurve = 0x80;
// A goal's bit: units below are not asked to make way.
inline constexpr u16 kGoalNoAskBelow = 1u << 2;
// The step value a landed flier holds.
inline constexpr i32 kLandedStep = 8;
// Cover lost with each segment moved.
inline constexpr u8 kCoverLostPerSegment = 10;
// The countdown of a unit that waits until someone makes way for it.
inline constexpr u16 kLongWait = 0x7FFF;

// A flier's height above the ground (the low 13 bits of its z).
inline i32 FlightHeightOf(const CUnit& unit) { return unit.position.z & 0x1FFF; }
