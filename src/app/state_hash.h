// One number for the state of a running game, equal on every peer that plays it in step:
// each player's money, stores, limits, purchases in flight and statistics and, for each of its
// units and buildings, the record, position, hit points and current command, then the random
// bank. Peers compare it tick by tick, and tools
// that look for the tick where two runs part build on the same walk.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CPlayer;

inline constexpr u64 kStateHashStart = 1469598103934665603ull;

// FNV-1a over the bytes, continuing from hash.
u64 HashStateBytes(const void* data, std::size_t size, u64 hash = kStateHashStart);
// The player's own state (player_state_values.h), then its units and buildings in list order.
u64 HashPlayerState(CPlayer& player, u64 hash);
// Every player slot's player of world 0 in slot order, then the random bank; the start value
// without a world.
u64 GameStateHash();
