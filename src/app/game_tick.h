// The game tick: once per logic pass, it drives the campaign, every player, every world and
// the interface in a fixed order.
#pragma once

#include "gamedata/tick_flags.h"
#include "platform/types.h"

inline constexpr u32 kSightScanPeriod = 19;
inline constexpr u32 kSlowUpdatePeriod = 21;
inline constexpr u32 kMiniMapUpdatePeriod = 11;

// The flags of the tick numbered tickNumber: the caller's flags and the periodic bits.
u32 ComputeTickFlags(u32 tickNumber, bool repaintPending, u32 callerFlags);

// Modes 0 to 2 run the whole tick, mode 3 only the interface and the mini-map; the logic
// thread never calls it in modes 4 and 5. The autosave comes last, after the tick's work, so
// its file loads into a game that goes on with the next tick. Returns 0.
i32 GameTick(u32 flags);
