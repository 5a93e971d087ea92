// The world table.
#include "gamedata/worlds.h"

#include "gamedata/level.h"

// Looks up worlds in a fixed table whose slots may be null, and rebuilds cell maps, making each
// world current in turn when no level is given.
CLevel* worlds[kWorldCount] = {};
CLevel* currentWorld = nullptr;

CLevel* FindLevelAt(i32 x, i32 y) {
  for (CLevel* world : worlds)
    if (world && world->ContainsCell(x, y)) return world;
  return nullptr;
}

i32 FindWorldIndex(const CLevel* level) {
  // Empty slots are null too, so without this test a null level would match the first free one.
  if (!level) return -1;
  for (i32 i = 0; i < kWorldCount; ++i)
    if (worlds[i] == level) return i;
  return -1;
}

i32 RebuildAllCellMaps(CLevel* level, i32 flag) {
  CLevel* previous = currentWorld;
  i32 rebuilt = 0;
  if (level) {
    rebuilt = level->RebuildCellMaps(u32(flag)) ? 1 : 0;
  } else {
    for (CLevel* world : worlds) {
      if (!world) continue;
      currentWorld = world;
      if (!world->RebuildCellMaps(u32(flag))) break;
      rebuilt = 1;
    }
  }
  currentWorld = previous;
  return rebuilt;
}
