// Level and mission bodies of the older versions, byte by byte.
#include "support/level_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

void PutString(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<u8> BuildLevelBody(const LevelFixture& level) {
  std::vector<u8> out;
  if (level.version == 3) PutU32(out, 0x0300444C);
  PutU32(out, level.width);
  PutU32(out, level.height);
  PutU32(out, level.border);
  PutString(out, level.name);
  if (level.version == 3) {
    PutString(out, level.terrainName);
  } else {
    out.insert(out.end(), 16, 0);
  }
  u32 cells = level.width * level.height;
  for (u32 i = 0; i < cells; ++i) PutU16(out, level.altitude);
  out.insert(out.end(), cells, level.tile);
  out.insert(out.end(), cells, level.surface);
  out.insert(out.end(), cells, level.cellValue);
  PutU32(out, level.seaLevel);
  for (u32 i = 0; i < cells; ++i) PutU16(out, level.heightLayer);
  return out;
}

std::vector<u8> BuildMissionBody(const MissionFixture& mission) {
  std::vector<u8> out;
  if (mission.version == 6) PutU32(out, 0x0600444D);
  PutString(out, mission.name);
  if (mission.version == 6) {
    PutString(out, mission.levelFileName);
  } else {
    out.insert(out.end(), mission.levelId, mission.levelId + 16);
  }
  out.push_back(mission.liquidKind);
  PutU32(out, mission.cellValueSum);
  PutU16(out, mission.width);
  PutU16(out, mission.height);
  PutU32(out, mission.recordFlags);
  for (const MissionPlayerFixture& player : mission.players) {
    PutU32(out, player.flags);
    out.push_back(player.startX);
    out.push_back(player.startY);
    if (mission.version >= 8) {
      out.push_back(player.productionX);
      out.push_back(player.productionY);
    }
  }
  PutU16(out, 0);  // no terrain changes
  PutU16(out, u16(mission.markPoints.size()));
  for (const auto& [key, value] : mission.markPoints) {
    PutU32(out, key);
    PutU32(out, value);
  }
  if (mission.version == 9) {
    PutU16(out, u16(mission.productionPoints.size()));
    for (const auto& [key, value] : mission.productionPoints) {
      PutU32(out, key);
      PutU32(out, value);
    }
  }
  for (const std::string& line : mission.objectLines) PutString(out, line);
  PutU32(out, 0);
  return out;
}

}  // namespace testing_support
