// The game's table of up to four worlds and the world that code without an explicit one
// works on.
#pragma once

#include "platform/types.h"

class CLevel;

inline constexpr int kWorldCount = 4;

extern CLevel* worlds[kWorldCount];
extern CLevel* currentWorld;

// Index of level in the world table, -1 when it is not there (or null).
i32 FindWorldIndex(const CLevel* level);
