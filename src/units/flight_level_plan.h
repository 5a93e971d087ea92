// The levels an aircraft holds along its queued cells: sets of usable levels carried forward
// cell by cell (climbing inside a cell where a set runs dry), then one level chosen for the
// last cell reached and a glide path back to where the old plan ends, written into airLevels
// and reserved. All scratch lives in the call.
#pragma once

#include "platform/types.h"

class CUnit;

// How the levels planning ended.
struct CLevelPlanOutcome {
  enum Kind { kPlanned, kReplan, kAnswer };
  Kind kind = kPlanned;
  i32 answer = 0;  // for kAnswer: what the step chooser answers
};

// What the step chooser's planning loop has done so far in this call.
struct CLevelPlanAttempt {
  i32 routeBuilds = 0;    // routes built during the call
  bool searched = false;  // the call used the costly path search
};

// Plans the levels of the queued steps from (x, y) for the unit, at most seven cells written
// (bytes 0..6 of airLevels). A unit that finds no level ahead asks for a new route while the
// attempts allow, else gives up with a wait, its queue and plan cut to its own cell.
CLevelPlanOutcome PlanFlightLevels(CUnit& unit, i32 x, i32 y, CLevelPlanAttempt& attempt);

// Gives up planning: the queue keeps only its current step, the plan only its own cell (the
// cells after it are freed), and the unit holds its height.
void AbandonFlightPlan(CUnit& unit, i32 x, i32 y, i32& hereZ, i32& nextZ);
