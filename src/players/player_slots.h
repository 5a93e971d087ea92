// The game's table of player slots: slot n holds player number n, or null.
#pragma once

#include "platform/types.h"

class CGlobalPlayer;

inline constexpr int kPlayerSlotCount = 16;
// Receives the vehicles that lose their crew; the only slot kept when its worlds go.
inline constexpr int kNeutralPlayer = 14;

extern CGlobalPlayer* globalPlayers[kPlayerSlotCount];
