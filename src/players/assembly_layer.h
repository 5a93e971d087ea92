// The layer word of a player's assembly point while the player has none.
#pragma once

#include "platform/types.h"

inline constexpr u16 kNoAssemblyLayer = 0xFFFF;
