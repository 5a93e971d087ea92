// The game speed: the logic tick rate in ticks per second, 20 by default, changed in steps of
// 5 within 5..50. Each operation answers the rate in force afterwards. In a multiplayer game
// the local operations change nothing (only the session, which every peer follows, does);
// the session operations change the rate in every mode and keep the user's own rate.
#pragma once

#include "platform/types.h"

inline constexpr u32 kSlowestGameSpeed = 5;
inline constexpr u32 kFastestGameSpeed = 50;
inline constexpr u32 kDefaultGameSpeed = 20;
inline constexpr u32 kGameSpeedStep = 5;

u32 IncreaseGameSpeed();
u32 DecreaseGameSpeed();
u32 DefaultGameSpeed();
// The options' stored rate, held to 5..50.
u32 SetGameSpeed(u32 rate);
u32 SessionIncreaseGameSpeed();
u32 SessionDecreaseGameSpeed();
u32 SessionDefaultGameSpeed();
