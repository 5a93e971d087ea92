// Fuzz target for level and mission files: the input's first byte chooses a level file (even)
// or a mission file (odd), the rest is the file, registered in the fixture installation under
// the GUID its own stream header gives. A level file loads into a fresh world of the fixture
// mission's shape; a mission file gives its record and its level part (terrain changes,
// points, object lines) read onto a fresh fixture level. Each world goes again.
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"
#include "gamedata/level.h"
#include "gamedata/level_files.h"
#include "gamedata/mission_file.h"
#include "gamedata/terrain_set.h"

namespace {

// The fixture mission's record, which gives a fresh world its shape.
bool FixtureInfo(CLevelInfo& info) {
  CVirtualFile mission;
  const u32 version = OpenMissionFile(fuzz_support::FixtureMission().missionId, mission);
  return version != 0 && info.Load(mission, version);
}

bool Ready(CLevelInfo& info) {
  static CLevelInfo fixtureInfo;
  static const bool ready = fuzz_support::FixtureMission().ok && FixtureInfo(fixtureInfo) &&
                            LoadTerrainSet(CInt4::FromBytes(
                                fuzz_support::FixtureMission().terrainSetId)) != 0;
  info.CopyFrom(fixtureInfo);
  return ready;
}

void ReadMission(const u8 missionId[16], const CLevelInfo& fixture) {
  CVirtualFile mission;
  const u32 version = OpenMissionFile(missionId, mission);
  CLevelInfo info;
  if (version == 0 || !info.Load(mission, version)) return;
  CLevel* level = new CLevel(&fixture);
  if (LoadLevelFromFile(*level, fuzz_support::FixtureMission().levelId, 0, 0))
    LoadLevelObjectLines(*level, mission, version << 24);
  delete level;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CLevelInfo fixture;
  if (size == 0 || size > (1 << 20) || !Ready(fixture)) return 0;
  const bool mission = (data[0] & 1) != 0;
  const char* name = mission ? "Levels\\Fuzz.mis" : "Levels\\Fuzz.lnd";
  if (!fuzz_support::WriteGameFile(name, data + 1, size - 1)) return 0;
  CFileEntry entry;
  if (FileSystem().Lookup(name, &entry) && entry.hasGuid) {
    u8 id[16];
    entry.guid.ToBytes(id);
    if (mission) {
      ReadMission(id, fixture);
    } else {
      CLevel* level = new CLevel(&fixture);
      LoadLevelFromFile(*level, id, 0, 0);
      delete level;
    }
  }
  DeleteVirtualFile(name);
  return 0;
}
