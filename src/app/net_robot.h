// A stand-in for a person at a network game: every few ticks one order for one of the local
// player's units (or its selection, while it has none), a move to a cell of the playable area, both drawn from the robot's own
// generator (never the game's random bank), issued through the interface as a click would be.
#pragma once

#include "platform/types.h"

// period 0 stops the robot.
void StartNetRobot(u32 seed, u32 period);
// After each tick, on the logic thread; a tick that is a multiple of the period issues one order.
void NetRobotTick(u32 tick);
