// The demo level from its character map (data/demo/level.txt) and the missions on it from
// their descriptions (data/demo/*.mission), written through the engine's level writers into
// the file system's data folder.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class CLevel;

namespace demo_data {

struct DemoTerrain;

// The square level (as many cells a side as mapText has rows, each row as long; the demo's own
// is 96 x 96) as Levels\<name>.lnd, its terrain set first: with terrain, its tiles, and the
// kind between wherever two other kinds would meet; without, no tiles. level stays the world
// the missions are written from. False with the reason in error.
bool WriteDemoLevel(const std::string& mapText, const char* name, CLevel& level, std::string& error,
                    const DemoTerrain* terrain = nullptr);

// One mission described by text on level (whose character map is mapText, for the forest):
// Levels\<its name>.mis. recordClasses: the class id of each record name, to tell buildings
// (whose lines carry four more numbers). False with "line N: why" in error.
struct MissionRecordClass {
  std::string name;
  u32 classId = 0;
};
bool WriteDemoMission(const std::string& text, const std::string& mapText, CLevel& level,
                      const std::vector<MissionRecordClass>& recordClasses, std::string& error);

}  // namespace demo_data
