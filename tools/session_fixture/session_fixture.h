// A playable fixture installation written through the virtual file system into its output
// folder: a terrain set without tiles, a flat level and a mission on it whose player 0 has a
// start point. The smoke run and the session tests start their games on it.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace session_fixture {

struct MissionSpec {
  std::string name = "Smoke";  // Levels\<name>.lnd and Levels\<name>.mis
  std::string title = "Smoke mission";
  i32 width = 64;
  i32 height = 64;
};

struct WrittenMission {
  bool ok = false;
  u8 missionId[16] = {};
  u8 levelId[16] = {};
  u8 terrainSetId[16] = {};
};

// The terrain set "Teren1" first when the file system does not know it.
WrittenMission WriteMission(const MissionSpec& spec);

}  // namespace session_fixture
