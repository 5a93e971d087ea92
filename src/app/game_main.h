// The game's entry function: environment checks, the start of every subsystem in a fixed
// order, the frame loop, and the shutdown in the reverse order.
#pragma once

#include "platform/types.h"

// playerName: the player profile the command line chose, empty or null for none. Always 0.
i32 GameMain(const char* playerName, i32 showCommand);
