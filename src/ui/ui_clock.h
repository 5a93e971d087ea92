// Interface time: UITickCount advances by one when more than 50 ms passed since its previous
// step, at most once a frame (the frame loop steps it), so about 20 ticks a second. Blinking,
// typing text, animations and window timers count in it.
#pragma once

#include <atomic>

#include "platform/types.h"

extern std::atomic<u32> UITickCount;
