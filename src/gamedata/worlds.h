// The game's table of up to four worlds and the world that code without an explicit one
// works on.
#pragma once

#include "platform/types.h"

class CLevel;

inline constexpr int kWorldCount = 4;

extern CLevel* worlds[kWorldCount];
extern CLevel* currentWorld;

// The first world in slot order whose rectangle holds the cell, or null.
CLevel* FindLevelAt(i32 x, i32 y);
// Index of level in the world table, -1 when it is not there (or null).
i32 FindWorldIndex(const CLevel* level);
// Rebuilds the cell maps of that world, or of every world with currentWorld set to each;
// stops at the first failure; 1 when at least one world was rebuilt.
i32 RebuildAllCellMaps(CLevel* level, i32 flag);
