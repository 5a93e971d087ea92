// The debug console: the switch that unlocks the game-changing commands, the show-everything
// flag, and the reset that every game start makes.
#pragma once

#include "platform/types.h"

extern u32 debugCommandsEnabled;
// Not 0: the object render pass draws every object, also those the local player cannot see.
extern u32 showAllObjects;

// Every game start turns the debug switch and the show-everything flag off again.
void ResetDebugState();
