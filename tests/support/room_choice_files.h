// A folder of fixture game types and missions for the room's lists, written in code: the
// game's own, downloaded and editor files, a game type of another content tag, a mission with
// "!" in its name and one with a single start point, and two missions of one file id. The
// missions' level information comes from RoomFixtureLevelInfo, keyed by their ids.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/mission_file.h"
#include "script/script_class_fixture.h"
#include "support/wd_archive_writer.h"

namespace testing_support {

// Seeds of one file id each: fixture ids repeat every 16 seeds. The official list names the
// game types of seeds 1 and 4.
inline const char* const kRoomFixtureOfficial = "// the game's own\n";

inline std::string OfficialLine(u8 seed) {
  const fixture::Guid g = fixture::MakeGuid(seed);
  char line[64];
  std::snprintf(line, sizeof line, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x\n", g[3], g[2],
                g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return line;
}

struct RoomFixtureMap {
  u8 seed;
  const char* name;  // the level's name; empty: the file's
  u32 startPoints;
  u32 width;
};
inline constexpr RoomFixtureMap kRoomFixtureMaps[] = {
    {7, "beta", 2, 96}, {8, "Alpha", 4, 161}, {9, "", 2, 97}, {10, "Fetched", 3, 193},
    {11, "Edited", 2, 128}, {12, "Lonely", 1, 64}, {13, "Bang", 2, 64},
};

inline std::vector<script_testing::ScriptFile> RoomChoiceFiles(const std::vector<u8>& script) {
  const std::vector<u8> none = {0};  // the level information comes from RoomFixtureLevelInfo
  const std::string official = kRoomFixtureOfficial + OfficialLine(1) + OfficialLine(4);
  return {
      {"Scripts\\GameTypes\\Skirmish.ubx", script, 15, 1, "translateSkirmish"},
      {"Scripts\\GameTypes\\arena.ubx", script, 15, 2},
      {"Scripts\\GameTypes\\Other.ubx", script, 13, 3},  // another content tag
      {"Download\\Scripts\\GameTypes\\Fetched.ubx", script, 15, 4},
      {"Download\\Scripts\\GameTypes\\Theirs.ubx", script, 15, 5},
      {"Parameters\\gamescripts.txt", std::vector<u8>(official.begin(), official.end()), 0, 6},
      {"Levels\\Beta.mis", none, 0, 7},
      {"Levels\\Alpha.mis", none, 0, 8},
      {"Levels\\Plain.mis", none, 0, 9},
      {"Download\\Levels\\Fetched.mis", none, 0, 10},
      {"Editor\\Levels\\Edited.mis", none, 0, 11},
      {"Levels\\Lonely.mis", none, 0, 12},
      {"Levels\\Bang!.mis", none, 0, 13},
      {"Levels\\Twin.mis", none, 0, 8},  // the id of Alpha
  };
}

inline i32 RoomFixtureLevelInfo(const u8 missionId[16], CLevelListEntry& entry, u32) {
  for (const RoomFixtureMap& map : kRoomFixtureMaps) {
    if (std::memcmp(fixture::MakeGuid(map.seed).data(), missionId, 16) != 0) continue;
    entry = CLevelListEntry();
    entry.record.name = map.name;
    entry.record.width = u16(map.width);
    for (u32 p = 0; p < map.startPoints; ++p) entry.record.players[p].flags = kEntryStartSet;
    return 1;
  }
  return 0;
}

}  // namespace testing_support
