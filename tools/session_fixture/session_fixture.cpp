// The fixture's files, written by the engine's own writers so they stay readable by it.
#include "session_fixture/session_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/game_classes.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "app/save_game.h"
#include "core/file_system.h"
#include "core/strings.h"
#include "core/virtual_file.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/level_files.h"
#include "gamedata/mission_file.h"
#include "gamedata/terrain_set.h"
#include "gamedata/tile_transitions.h"
#include "gamedata/worlds.h"
#include "objects/map_object.h"
#include "platform/guid.h"

namespace session_fixture {

namespace {

// Writes a small installation through the virtual file system (settings as text, a terrain set, a
// level with its mission) and sets up a session on it. BeginSession starts that file system, so it
// goes before the writers. WriteMission sees to the terrain set itself, while
// WriteEnvironmentFiles is a separate call. The mission id in WrittenMission is what FillSetup
// takes. Level shaping and object placing work on global state, the cell maps and the current
// world.
constexpr const char* kTerrainSetFile = "Terrains\\Teren1.dat";

bool WriteTextFile(const char* name, const std::string& text) {
  CVirtualFile file(name, kModeWrite);
  if (!file.IsOpen()) return false;
  file.Write(text.data(), u32(text.size()));
  return file.Close();
}

// A day: dark blue nights, a warm morning and evening, a white noon; the sun rises in the
// east at a quarter day and sets at three quarters.
std::string EnvironmentText() {
  // The number opening each block of keys equals the rows below it, 5 for ambients and 3 for
  // FogColors, so a new row means raising it too. Rows 0 and 255 carry the same colours, so the
  // day wraps round without a jump.
  return "terrain\n{\n"
         "FogType any\n"
         "SunLightAngle 43\n"
         "ambients\n{\n5\n0,0.12,0.12,0.25\n64,0.3,0.25,0.2\n128,0.4,0.4,0.4\n"
         "192,0.3,0.2,0.2\n255,0.12,0.12,0.25\n}\n"
         "diffuses\n{\n5\n0,0,-20,0.1,0.1,0.2\n64,64,5,0.8,0.6,0.4\n128,128,60,1,1,0.95\n"
         "192,192,5,0.8,0.5,0.3\n255,255,-20,0.1,0.1,0.2\n}\n"
         "FogColors\n{\n3\n0,0.02,0.02,0.08\n128,0.55,0.65,0.8\n255,0.02,0.02,0.08\n}\n"
         "WaterFogColors\n{\n2\n0,0,0.1,0.2\n255,0,0.1,0.2\n}\n"
         "skycolors\n{\n2\n0,0.3,0.4,0.6\n255,0.3,0.4,0.6\n}\n"
         "FogParameters\n{\n2\n0,0.08,2,0\n255,0.08,2,0\n}\n"
         "}\n";
}

std::string CameraSettingsText() {
  return "// camera settings: 0 without automatic zoom, 1 with it\n"
         "Camera\n{\nFriction 0.4\nForce 0.12\nFrictionH 0.2\nForceH 0.07\n"
         "ViewAngleMax 1.0\nViewAngleMin 0.34\nZoomMax 30\nZoomMin 7\nViewAngleAuto 0\n"
         "Perspective 2.5\n}\n"
         "Camera\n{\nViewAngleAuto 1\n}\n";
}

std::string LightSetText() {
  std::string text = "Lights\n{\n";
  const char* kinds[3] = {"ColorAndPos 1,0.9,0.8,0.2,0.1,0.6", "ColorAndPos 0.3,0.3,0.5,0.8,0.9,0.5",
                          "Color 0.4,0.4,0.4"};
  for (i32 kind = 0; kind < 3; ++kind) {
    text += "Light " + std::to_string(kind) + "\n{\n";
    for (i32 slot = 0; slot < 8; ++slot) text += std::string(kinds[kind]) + "\n";
    text += "}\n";
  }
  return text + "}\n";
}

// Changes the global cellMaps; level gives only the rectangle. Positions count from its corner, so
// the shape does not depend on where the rectangle lies.
void ShapeLevel(const CLevel& level) {
  const CCellRect& r = level.rect;
  const i32 width = r.x1 - r.x0;
  const i32 height = r.y1 - r.y0;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const i32 cell = CellIndex(x, y);
      const u16 ground = ShapedGroundHeight(x - r.x0, y - r.y0, width, height);
      cellMaps.altitude[cell] = ground;
      // The top three bits stay and the ground fills the lower 13, so a height above 0x1FFF would
      // spill into the kept bits.
      cellMaps.heightLayer[cell] = u16((cellMaps.heightLayer[cell] & 0xE000) | ground);
      // Quadrant number: in a 64 by 64 level, cell (40, 10) gets 1 + 0 = 1 and cell (40, 50) gets
      // 1 + 2 = 3.
      cellMaps.tile[cell] = u8((x - r.x0 < width / 2 ? 0 : 1) + (y - r.y0 < height / 2 ? 0 : 2));
    }
}

}  // namespace

// Adds one bell shape to flat ground and subtracts another. On 64 by 64 cells the hill peaks near
// (19, 22), about 7 cells high (1800 / 256), and the valley is deepest near (45, 42). The spreads
// 60 and 50 do not scale with the size, so on a small level the two overlap.
u16 ShapedGroundHeight(i32 x, i32 y, i32 width, i32 height) {
  const float hx = float(x) - 0.3f * float(width);
  const float hy = float(y) - 0.35f * float(height);
  const float vx = float(x) - 0.7f * float(width);
  const float vy = float(y) - 0.65f * float(height);
  const float hill = 1800.0f * std::exp(-(hx * hx + hy * hy) / 60.0f);
  const float valley = 1400.0f * std::exp(-(vx * vx + vy * vy) / 50.0f);
  return u16(i32(float(kEmptyGroundHeight) + hill - valley));
}

bool WriteEnvironmentFiles() {
  return WriteTextFile("Terrains\\Teren1.col", EnvironmentText()) &&
         WriteTextFile("Interface\\Camera.dat", CameraSettingsText()) &&
         WriteTextFile(kFixtureLightSet, LightSetText());
}

bool WriteTerrainSet(u8 guid[16], const std::vector<u16>& tileKeys) {
  CFileEntry entry;
  // A known set keeps its tiles and tileKeys is ignored. An entry without a GUID counts as unknown
  // and is written anew.
  if (FileSystem().Lookup(kTerrainSetFile, &entry) && entry.hasGuid) {
    entry.guid.ToBytes(guid);
    return true;
  }
  return WriteNewTerrainSet(guid, tileKeys);
}

bool WriteNewTerrainSet(u8 guid[16], const std::vector<u16>& tileKeys) {
  if (!platform::NewGuid(guid)) return false;
  CVirtualFile file(kTerrainSetFile, kModeWrite);
  if (!file.IsOpen()) return false;
  file.WriteStreamHeader(guid, "Teren1", kTerrainSetTag, false);
  file.WriteU8(3);  // terrain type
  for (size_t n = 0; n < tileKeys.size() && n < size_t(kMaxTerrainTiles); ++n) file.WriteU16(tileKeys[n]);
  // Only a list shorter than kMaxTerrainTiles gets 0xFFFF behind it: four keys make five values.
  // Keys beyond the maximum are dropped.
  if (tileKeys.size() < size_t(kMaxTerrainTiles)) file.WriteU16(0xFFFF);
  WriteNarrowString(file, CNarrowString("Teren1"));  // Terrains\Teren1.col
  // Vehicles leave tyre marks on every kind of tile (when their records name one).
  file.WriteU32(0).WriteU32(0xFF);
  return file.Close();
}

WrittenMission WriteMission(const MissionShape& shape) {
  WrittenMission written;
  if (!WriteTerrainSet(written.terrainSetId)) return written;
  const i32 savedFolderChoice = saveLevelsToDataFolder;
  // The switch is global, so the old choice is restored before the failure check below.
  saveLevelsToDataFolder = 1;
  CLevel level;
  bool ok = level.CreateEmpty(shape.width, shape.height, 0, 0) == 1;
  if (ok && shape.shaped) ShapeLevel(level);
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
  // Close stands first in the condition, so the file is closed even when the level part failed.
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
  // Closes all 16 slots first; the calls after the loop then fill slots 0 and 1, so they must stay
  // behind it.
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
  // Stops at the number of cells, so no cell is used twice. With a width of 64, object 70 lands 6
  // cells along in the second row.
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
