// The front end's state word and the closing of its screens that a game's tear-down needs.
#pragma once

#include <atomic>

#include "platform/types.h"

// Low 16 bits: the first screen chosen (0: none yet); they survive the mode change of a load.
// The screen byte selects the loading screen's background.
extern std::atomic<u32> frontEndState;

// Close those screens when open; force closes them without their own exit steps.
void CloseStatisticsScreen(i32 force);
void CloseMissionScreen(i32 force);
void CloseCutscene(i32 flag, i32 force);
