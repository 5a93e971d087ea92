// The current terrain set: its name, file id, terrain type, surface masks and environment
// path, and the loader of terrain-set files.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr u32 kTerrainSetTagV4 = 0x04004454;
inline constexpr u32 kTerrainSetTagV5 = 0x05004454;

struct CTerrainSet {
  CNarrowString name;
  CInt4 id;  // all zero when none is loaded
  u8 terrainType = 0;
  u32 surfaceMaskA = 0;
  u32 surfaceMaskB = 0;
  CNarrowString environmentPath;
};
extern CTerrainSet terrainSet;

struct CTerrainSetServices {
  // Reads the environment file; the default answers 1.
  i32 (*readLevelEnvironment)(const char* path) = nullptr;
  // Rebuilds the cell maps of every loaded world, each current in turn.
  void (*rebuildAllCellMaps)() = nullptr;
};
extern CTerrainSetServices terrainSetServices;

// 1 at once for the current id; 0 when the file cannot be read (the current id is then
// cleared, since the tile table no longer matches it); else the environment reader's answer.
i32 LoadTerrainSet(const CInt4& id);
void ClearTerrainSetId();
