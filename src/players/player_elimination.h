// Taking a player's objects out of the current world when the player leaves the game.
#pragma once

#include "platform/types.h"

// Every active object of player number n on layers 0 and 1 of the current world is destroyed
// (clear 0) or removed without destruction; buildings stay and only lose their crew. Only the
// player's own objects go, player 15's too. Nothing happens for a number outside 0..15, an
// empty slot or no current world. Must not run inside an area walk's action.
void EliminatePlayer(i32 n, i32 clear);
