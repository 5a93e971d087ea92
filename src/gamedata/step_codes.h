// Step codes: up to 19 one-cell moves packed in 64 bits for a unit to walk, three bits a
// direction (those of the region graph), with the arrival and route-change bits and the count.
#pragma once

#include "platform/types.h"

inline constexpr i32 kMaxCodeSteps = 19;
inline constexpr u64 kStepCodeArrived = 1ull << 57;
inline constexpr u64 kStepCodeRouteChanged = 1ull << 58;
inline constexpr i32 kStepCountShift = 59;
inline constexpr u64 kStepBitsMask = (1ull << 57) - 1;

constexpr i32 StepCount(u64 code) { return i32(code >> kStepCountShift); }
constexpr i32 StepDirection(u64 code, i32 i) { return i32((code >> (3 * i)) & 7); }
constexpr u64 WithStepCount(u64 code, i32 count) {
  return (code & ~(31ull << kStepCountShift)) | u64(count) << kStepCountShift;
}

// The direction number of a one-cell move (each of dx, dy in -1..1, not both 0).
i32 StepDirectionOf(i32 dx, i32 dy);
// A straight line of cells from (x1, y1) towards (x2, y2), stopping before a cell that fliers
// never enter; final (bit 57) unless it was cut at 19 steps.
u64 StraightStepCode(i32 x1, i32 y1, i32 x2, i32 y2);
// b's steps after a's: b's arrival bit when all of b fits, a's route bit. The caller keeps the
// total at 19.
u64 AppendStepCode(u64 a, u64 b);
