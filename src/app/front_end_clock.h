// The front end's own timers, the statistics' show delay and count-up and the room's start
// countdown, on the processor's clock or a whole multiple of it, so that a test reaches a
// screen's end state in a fraction of the frames while every step of the way is still shown.
#pragma once

#include "platform/types.h"

inline constexpr u32 kMaxFrontEndClockScale = 20;

// 1..kMaxFrontEndClockScale (others are refused); a timer already running goes on at the new rate.
bool SetFrontEndClockScale(u32 scale);
u32 FrontEndClockScale();
