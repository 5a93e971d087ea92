// The sixteen side colours players are drawn and named in, indexed by a player's side colour.
#pragma once

#include "platform/types.h"

inline constexpr i32 kSideColourCount = 16;

// ARGB; an index outside 0..15 gives white.
u32 SideColour(i32 index);
