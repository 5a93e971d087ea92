// Rules every movement segment shares, on the ground and in the air: how the bank follows a
// turn, and when a long wait is cut short.
#pragma once

#include "platform/types.h"

// A segment longer than this is ended this many ticks after it began.
inline constexpr u16 kLongSegmentTicks = 3840;
inline constexpr i32 kLongSegmentCut = 200;

inline i8 TowardZero(i8 value) { return i8(value > 0 ? value - 1 : value < 0 ? value + 1 : 0); }

inline i8 Toward(i8 value, i32 target) {
  if (value < target) return i8(value + 1);
  if (value > target) return i8(value - 1);
  return value;
}
