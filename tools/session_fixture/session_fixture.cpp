// The fixture's files, written by the engine's own writers so they stay readable by it.
#include "session_fixture/session_fixture.h"

#include <cstring>

#include "app/game_classes.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "app/save_game.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/level_files.h"
#include "gamedata/mission_file.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "objects/map_object.h"
#include "platform/guid.h"

namespace session_fixture {

namespace {

constexpr const char* kTerrainSetFile = "Terrains\\Teren1.dat";

}  // namespace

bool WriteTerrainSet(u8 guid[16]) {
  CFileEntry entry;
  if (FileSystem().Lookup(kTerrainSetFile, &entry) && entry.hasGuid) {
    entry.guid.ToBytes(guid);
    return true;
  }
  if (!platform::NewGuid(guid)) return false;
  CVirtualFile file(kTerrainSetFile, kModeWrite);
  if (!file.IsOpen()) return false;
  file.WriteStreamHeader(guid, "Teren1", kTerrainSetTag, false);
  file.WriteU8(3);         // terrain type
  file.WriteU16(0xFFFF);   // no tiles
  file.WriteU32(0);        // no environment file
  file.WriteU32(0).WriteU32(0);
  return file.Close();
}

WrittenMission WriteMission(const MissionShape& shape) {
  WrittenMission written;
  if (!WriteTerrainSet(written.terrainSetId)) return written;
  const i32 savedFolderChoice = saveLevelsToDataFolder;
  saveLevelsToDataFolder = 1;
  CLevel level;
  bool ok = level.CreateEmpty(shape.width, shape.height, 0, 0) == 1;
  level.name = shape.name.c_str();
  ok = ok && level.SaveEditorLevel(shape.name.c_str()) == 1;
  saveLevelsToDataFolder = savedFolderChoice;
  if (!ok) return written;
  std::memcpy(written.levelId, level.info.levelId, 16);
  level.info.name = shape.title.c_str();
  SetPlayerStartPoint(level.info, 0, shape.width / 2, shape.height / 2);
  if (!platform::NewGuid(written.missionId)) return written;
  const std::string path = "Levels\\" + shape.name + ".mis";
  CVirtualFile file(path.c_str(), kLevelWriteMode);
  if (!file.IsOpen()) return written;
  file.WriteStreamHeader(written.missionId, shape.name.c_str(), kMissionTagV9, true);
  ok = WriteMissionLevelPart(level, file, nullptr, 4) == 1;
  written.ok = file.Close() && ok;
  level.Uninitialize();
  return written;
}

void BeginSession() {
  ResetVirtualFileSystem();
  StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009",
                         0x01004F52);
  RegisterGameClasses();
  ClearTerrainSetId();
  ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
  fixedSaveStamps = 1;
  GameSession().gameMode = kGameModeFrontEnd;
}

void FillSetup(CGameSetup& setup, const u8 missionId[16], bool network) {
  for (i32 i = 0; i < 16; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
  const CWideString name(u"Tester");
  setup.SetPlayerSlot(0, 0, 0, true, &name, 0);
  setup.SetPlayerSlot(1, kSlotKindComputer, 0, false, nullptr, 7);
  setup.SetLevel(missionId, nullptr, 0, 0, 0, network ? 1 : 0, 0);
}

CObjectMesh* CPlainMeshes::GetMesh(const char*) { return new CObjectMesh; }

i32 PlaceObjects(i32 count, i32 recordId) {
  CLevel* level = currentWorld;
  if (!level) return 0;
  const i32 width = level->GetWidth();
  i32 placed = 0;
  for (i32 n = 0; n < count && n < width * level->GetHeight(); ++n) {
    CMapObject* object = new CMapObject;
    object->InitFromRecord(recordId);
    object->mapFlags = kMapOneCell;
    object->PlaceAtCell(level->rect.x0 + n % width, level->rect.y0 + n / width, 0, 0, 1);
    object->Release();
    ++placed;
  }
  return placed;
}

}  // namespace session_fixture
