// The flags a game tick hands to every world and object: costly periodic work spread over
// ticks, set by the game tick (app/game_tick.h) from the tick number.
#pragma once

#include "platform/types.h"

inline constexpr u32 kTickFlagSightScan = 1;    // every 19th tick: sight
inline constexpr u32 kTickFlagSlowUpdate = 2;   // every 21st tick: visibility
inline constexpr u32 kTickFlagFullRefresh = 4;  // with 1 and 2 while a repaint is pending
