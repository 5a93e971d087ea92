// Step queue edits shared by the route code and the make-way negotiation.
#pragma once

#include "units/unit.h"

inline i32 QueuedStepCount(u64 steps) { return i32(steps >> kStepCountShift); }

// Drops the next step, keeping both flags; an empty queue stays as it is.
inline u64 TakeQueuedStep(u64 steps) {
  const i32 count = QueuedStepCount(steps);
  if (count == 0) return steps;
  const u64 flagBits = steps & (kStepsOnTarget | kStepsRouteAmended);
  return ((steps & kStepBitsMask) >> 3) | flagBits | u64(count - 1) << kStepCountShift;
}

// Clears the count and the on-target flag; the directions and the route flag stay.
inline u64 EmptyStepQueue(u64 steps) {
  return steps & ~((31ull << kStepCountShift) | kStepsOnTarget);
}
