// The player-slot table.
#include "players/player_slots.h"

CGlobalPlayer* globalPlayers[kPlayerSlotCount] = {};
