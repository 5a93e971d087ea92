// Builders of level-file and mission-file bodies as the older versions wrote them, for the
// readers' tests; every cell of a map gets one value.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct LevelFixture {
  u32 version = 3;  // 3: tag word first and a terrain-set name; 4: a terrain-set GUID
  u32 width = 32;
  u32 height = 32;
  u32 border = 4;
  std::string name = "TestLevel";
  std::string terrainName = "Teren1";
  u16 altitude = 2100;
  u8 tile = 64;
  u8 surface = 2;
  u8 cellValue = 7;
  u32 seaLevel = 1900;
  u16 heightLayer = 0x2005;
};
std::vector<u8> BuildLevelBody(const LevelFixture& level);

struct MissionPlayerFixture {
  u32 flags = 0;  // in the version's own bit layout
  u8 startX = 0xFF;
  u8 startY = 0xFF;
  u8 productionX = 0xFF;
  u8 productionY = 0xFF;
};

struct MissionFixture {
  u32 version = 8;  // 6 to 9
  std::string name = "TestMission";
  std::string levelFileName = "TestLevel";  // version 6
  u8 levelId[16] = {};
  u8 liquidKind = 1;
  u32 cellValueSum = 0;
  u16 width = 32;
  u16 height = 32;
  u32 recordFlags = 1;
  MissionPlayerFixture players[16];
  std::vector<std::pair<u32, u32>> markPoints;
  std::vector<std::pair<u32, u32>> productionPoints;  // version 9
  std::vector<std::string> objectLines;
};
// The body after the stream header: the record and the level part without terrain changes.
std::vector<u8> BuildMissionBody(const MissionFixture& mission);

void PutString(std::vector<u8>& out, const std::string& text);

}  // namespace testing_support
