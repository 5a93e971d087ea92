// Console entries for trials of a network game, read beside the game by the tests that run it:
// NetRobot (orders for the local player's units from a generator of its own), NetStepLog (the
// lock-step's record of delivered steps), StateDump (the state dump every few hundred ticks)
// and DesyncAtTick (one deliberate change on one peer, so a desync report can be checked).
// None of them changes the game unless asked, and the robot's orders go through the
// interface's own path, so every peer executes them at one step.
#pragma once

#include "platform/types.h"

// The count registered.
i32 RegisterTrialConsoleEntries();

// Around each tick's hash line, on the logic thread: a change asked for this tick goes in
// before the hash; the dump and the robot's order come after it.
void ChangeStateForTrial(u32 tick);
void ProbeTickForTrial(u32 tick);
