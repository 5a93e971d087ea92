// A world's small lists (signs, deferred creations, effect sequences, trains): their per-tick
// handling; their stream forms are the entries' own.
#pragma once

class CLevel;

// The deferred creations, effect sequences, trains and timed signs of one tick.
void TickLevelLists(CLevel& level);
