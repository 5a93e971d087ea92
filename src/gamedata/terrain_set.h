// The current terrain set: its name, file id, terrain type, surface masks and environment
// path, and the loader of terrain-set files.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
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

// The terrain's environment file (light, sky, fog) belongs to the terrain renderer.
class ITerrainEnvironment {
 public:
  virtual ~ITerrainEnvironment() = default;
  // Reads the environment file; its answer is the terrain-set load's.
  virtual i32 ReadLevelEnvironment(const char* path) { (void)path; return 1; }
};
extern CServiceSlot<ITerrainEnvironment> terrainEnvironment;

// 1 at once for the current id; 0 when the file cannot be read (the current id is then
// cleared, since the tile table no longer matches it); else the environment reader's answer.
i32 LoadTerrainSet(const CInt4& id);
void ClearTerrainSetId();
