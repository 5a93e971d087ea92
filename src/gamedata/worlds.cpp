// The world table.
#include "gamedata/worlds.h"

CLevel* worlds[kWorldCount] = {};
CLevel* currentWorld = nullptr;

i32 FindWorldIndex(const CLevel* level) {
  if (!level) return -1;
  for (i32 i = 0; i < kWorldCount; ++i)
    if (worlds[i] == level) return i;
  return -1;
}
