// What console scripts ask of a running game's ticks: a log of the state hash after every
// tick, which peers of one game compare line by line, and a quit after a given tick that
// leaves the game's summary of that tick in the trace log.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The game path of a log file named by a console script: a name in the output folder, no folder
// above it (its own folders are made); false for a name that is refused.
bool OutputLogPath(const char* name, CNarrowString& path);

// The file (a name in the output folder, no folder above it) starts empty and gains a line
// "<tick> <hash>" after every tick from now on; false when the name or the file is refused.
bool OpenHashLog(const char* name);
void CloseHashLog();
// The peers of a network game play on this long after the quit tick, so that each reaches
// that tick before the first one leaves and its departure changes the others' game.
inline constexpr u32 kQuitLingerTicks = 100;
// After the world's tick `tick` (0: never) the game's summary is traced; kQuitLingerTicks
// later the program quits.
void SetQuitAtTick(u32 tick);

// Called after each tick of a running game, with the world's tick count.
void AfterGameTick(u32 tick);
