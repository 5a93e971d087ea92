// The logic thread's clock: the loop clock, or a multiple of it so that tests and tools can
// run a game's ticks faster than real time while frames keep theirs.
#pragma once

#include "platform/types.h"

inline constexpr u32 kMaxLogicClockScale = 20;

// In loop clock counts; never runs backwards, also across a change of the scale.
u64 LogicClockNow();
// 1..kMaxLogicClockScale (others are refused); the clock goes on from where it stands.
bool SetLogicClockScale(u32 scale);
u32 LogicClockScale();
