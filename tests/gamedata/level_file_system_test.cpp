// Level and mission files through the virtual file system: the editor's level save with a new
// GUID, a version 9 mission naming it, the map-list header reader with its terrain-set
// fallback, and loading the level back by its id.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/virtual_file.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/level_files.h"
#include "gamedata/mission_file.h"
#include "gamedata/terrain_set.h"
#include "platform/guid.h"
#include "support/level_writer.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

std::vector<u8> BodyOf(const CLevel& level) {
  testing_support::OwnedBuffer buffer;
  CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
  EXPECT_TRUE(WriteLevelFileBody(level, out));
  out.Close();
  return buffer.Bytes();
}

class LevelFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<fixture::RegValue> machine = {{kKey, "DataPath", data.Game() + "/>"},
                                              {kKey, "OutputDir", out.Game()}};
    config.emplace(machine, std::vector<fixture::RegValue>{});
    ResetVirtualFileSystem();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009",
                           0x01004F52);
    saveLevelsToDataFolder = 1;
    ClearTerrainSetId();
  }
  void TearDown() override {
    saveLevelsToDataFolder = 0;
    ClearTerrainSetId();
    ResetVirtualFileSystem();
    config.reset();
  }

  // A terrain set of the given type byte, without tiles, under Terrains\<name>.dat.
  void WriteTerrainSet(const char* name, u8 type, u8 guid[16]) {
    ASSERT_TRUE(platform::NewGuid(guid));
    std::string path = std::string("Terrains\\") + name + ".dat";
    CVirtualFile file(path.c_str(), kModeWrite);
    ASSERT_TRUE(file.IsOpen());
    file.WriteStreamHeader(guid, name, kTerrainSetTag, false);
    file.WriteU8(type);
    file.WriteU16(0xFFFF);  // no tiles
    file.WriteU32(0);       // environment name
    file.WriteU32(0).WriteU32(0);
    ASSERT_TRUE(file.Close());
  }

  void WriteMission(CLevel& level, const char* name, u8 guid[16]) {
    ASSERT_TRUE(platform::NewGuid(guid));
    std::string path = std::string("Levels\\") + name + ".mis";
    CVirtualFile file(path.c_str(), kLevelWriteMode);
    ASSERT_TRUE(file.IsOpen());
    file.WriteStreamHeader(guid, name, kMissionTagV9, true);
    ASSERT_EQ(WriteMissionLevelPart(level, file, nullptr, 4), 1);
    ASSERT_TRUE(file.Close());
  }

  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
};

TEST_F(LevelFileSystemTest, SavedLevelAndMissionReadBack) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(64, 64, 0, 0), 1);
  EXPECT_TRUE(IsCurrentTerrainSet(teren));  // the default set
  level.name = "Plain";
  level.borderWidth = 8;
  cellMaps.altitude[CellIndex(5, 6)] = 3000;
  ASSERT_EQ(level.SaveEditorLevel("Plain"), 1);
  u8 first[16];
  std::memcpy(first, level.info.levelId, 16);
  ASSERT_EQ(level.SaveEditorLevel("Plain"), 1);
  EXPECT_NE(std::memcmp(first, level.info.levelId, 16), 0);  // every save a new GUID
  EXPECT_EQ(level.terrainChanged, 0u);
  level.info.name = "Plain mission";
  SetPlayerStartPoint(level.info, 0, 10, 10);
  u8 mission[16];
  WriteMission(level, "Plain", mission);

  CLevelListEntry entry;
  ASSERT_EQ(ReadLevelInfo(mission, entry, 0), 1);
  EXPECT_TRUE(entry.record.name == "Plain mission");
  EXPECT_EQ(std::memcmp(entry.record.levelId, level.info.levelId, 16), 0);
  EXPECT_TRUE(entry.levelName == "Plain");
  EXPECT_EQ(std::memcmp(entry.terrainSetId, teren, 16), 0);
  EXPECT_EQ(entry.terrainType, 3);
  EXPECT_EQ(ReadLevelInfo(mission, entry, 0x08000000), 0);
  EXPECT_EQ(ReadLevelInfo(mission, entry, 0x09000000), 1);

  std::vector<u8> saved = BodyOf(level);
  cellMaps.altitude[CellIndex(5, 6)] = 0;
  CLevel loaded(&entry.record);
  ASSERT_EQ(LoadLevelFromFile(loaded, entry.record.levelId, 0, 0), 1);
  EXPECT_EQ(cellMaps.altitude[CellIndex(5, 6)], 3000);
  EXPECT_EQ(BodyOf(loaded), saved);

  // The record expects this level's id: another id is refused.
  CLevel other(&entry.record);
  EXPECT_EQ(LoadLevelFromFile(other, first, 0, 0), 0);
}

// The editor's level file as the file system gives it back: the stream header
// with the level file's tag, then the version 4 body laid out by the test support's builder.
TEST_F(LevelFileSystemTest, ASavedLevelFileHoldsTheTabledBody) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(16, 32, 0, 0), 1);
  level.name = "Exact";
  level.borderWidth = 5;
  level.seaLevel = 2100;
  testing_support::LevelFixture fixture;
  fixture.version = 4;
  fixture.width = 16;
  fixture.height = 32;
  fixture.border = 5;
  fixture.name = "Exact";
  std::memcpy(fixture.terrainSetId, teren, 16);
  fixture.seaLevel = 2100;
  for (i32 y = 0; y < 32; ++y) {
    for (i32 x = 0; x < 16; ++x) {
      const i32 i = CellIndex(x, y);
      cellMaps.altitude[i] = u16(3000 + 16 * y + x);
      cellMaps.tile[i] = u8(y);
      cellMaps.surface[i] = u8(x & 7);
      cellMaps.cellValue[i] = u8(x + y);
      cellMaps.heightLayer[i] = u16(0x2000 + x);
      fixture.altitudes.push_back(u16(3000 + 16 * y + x));
      fixture.tiles.push_back(u8(y));
      fixture.surfaces.push_back(u8(x & 7));
      fixture.cellValues.push_back(u8(x + y));
      fixture.heightLayers.push_back(u16(0x2000 + x));
    }
  }
  ASSERT_EQ(level.SaveEditorLevel("Exact"), 1);
  CFileEntry entry;
  ASSERT_TRUE(FileSystem().Lookup("Levels\\Exact.lnd", &entry));
  EXPECT_EQ(entry.tag, kLevelTagV4);
  CVirtualFile file(level.info.levelId, kLevelFileMode);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(testing_support::ReadRest(file), testing_support::BuildLevelBody(fixture));
}

TEST_F(LevelFileSystemTest, SavedGameFormKeepsDifferencesAgainstTheFile) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(32, 32, 32, 16), 1);
  level.borderWidth = 4;
  ASSERT_EQ(level.SaveEditorLevel("Base"), 1);
  const i32 cell = CellIndex(40, 20);
  const u16 fileAltitude = cellMaps.altitude[cell];
  const u8 fileTile = cellMaps.tile[cell];
  cellMaps.altitude[cell] = 2047;
  cellMaps.tile[cell] = 12;
  cellMaps.cellValue[cell] = 33;
  // The file holds the maps as they were; only the one cell differs.
  testing_support::SavedCellsForm cells;
  const size_t cellCount = 32 * 32;
  const size_t changed = (20 - 16) * 32 + (40 - 32);
  cells.altitudeChanges.assign(cellCount, 0);
  cells.altitudeChanges[changed] = u16(2047 - fileAltitude);
  cells.tileChanges.assign(cellCount, 0);
  cells.tileChanges[changed] = u8(12 - fileTile);
  cells.surfaceChanges.assign(cellCount, 0);
  cells.heightLayerChanges.assign(cellCount, 0);
  for (i32 y = 16; y < 48; ++y)
    for (i32 x = 32; x < 64; ++x) cells.cellValues.push_back(cellMaps.cellValue[CellIndex(x, y)]);
  level.tickCounter = 500;
  level.weather.level = nullptr;  // a real save has written the level before
  blockGrid[BlockIndex(8, 4)] = new CClassedObjectArray;

  level.SetMissionHost(nullptr);  // the host has its own stream-form tests
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    ASSERT_TRUE(level.Save(out));
    out.Close();
  }
  // After the rectangle, the level information and the level file's name "Base".
  const size_t cellsAt = 16 + (4 + size_t(level.info.name.Length()) + 16 + 13 + 16 * 8) + 8;
  const std::vector<u8> saved = buffer.Bytes();
  const std::vector<u8> expected = testing_support::BuildSavedCells(cells);
  ASSERT_GE(saved.size(), cellsAt + expected.size());
  const auto from = saved.begin() + i32(cellsAt);
  EXPECT_EQ(std::vector<u8>(from, from + i32(expected.size())), expected);
  level.Uninitialize();
  cellMaps.altitude[cell] = 0;
  cellMaps.tile[cell] = 0;
  cellMaps.cellValue[cell] = 0;

  CLevel loaded;
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.rect, (CCellRect{32, 16, 64, 48}));
  EXPECT_EQ(std::memcmp(loaded.info.levelId, level.info.levelId, 16), 0);
  EXPECT_EQ(cellMaps.altitude[cell], 2047);
  EXPECT_EQ(cellMaps.floor[0][cell], 2047);
  EXPECT_EQ(cellMaps.tile[cell], 12);
  EXPECT_EQ(cellMaps.cellValue[cell], 33);
  EXPECT_EQ(loaded.tickCounter, 500u);
  EXPECT_NE(blockGrid[BlockIndex(8, 4)], nullptr);
  EXPECT_EQ(blockGrid[BlockIndex(9, 4)], nullptr);
  loaded.Uninitialize();
}

TEST_F(LevelFileSystemTest, MissingTerrainSetFallsBackToTheDefault) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 5, teren);
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(32, 32, 0, 0), 1);
  level.borderWidth = 4;
  // A terrain set that no file carries.
  u8 lost[16];
  std::memset(lost, 0x5A, 16);
  terrainSet.id = CInt4::FromBytes(lost);
  ASSERT_EQ(level.SaveEditorLevel("Lost"), 1);
  u8 mission[16];
  WriteMission(level, "Lost", mission);
  CLevelListEntry entry;
  ASSERT_EQ(ReadLevelInfo(mission, entry, 0), 1);
  EXPECT_EQ(std::memcmp(entry.terrainSetId, teren, 16), 0);
  EXPECT_EQ(entry.terrainType, 5);
}

// A new level's default border of 16 fits only levels of at least 34 cells each way; smaller
// ones get the widest border a loader accepts, so the saved file reads back.
TEST_F(LevelFileSystemTest, NewLevelsGetABorderTheirFileCanBeReadWith) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  struct Case {
    i32 width, height, border;
  } cases[] = {{32, 32, 15}, {16, 64, 7}, {64, 32, 15}, {48, 48, 16}, {256, 256, 16}};
  for (const Case& c : cases) {
    CLevel level;
    ASSERT_EQ(level.CreateEmpty(c.width, c.height, 0, 0), 1);
    EXPECT_EQ(level.borderWidth, c.border) << c.width << "x" << c.height;
    ASSERT_EQ(level.SaveEditorLevel("Fresh"), 1) << c.width << "x" << c.height;
    CLevel loaded(&level.info);
    EXPECT_EQ(LoadLevelFromFile(loaded, level.info.levelId, 0, 0), 1) << c.width;
    EXPECT_EQ(loaded.borderWidth, c.border);
  }
}

// A border that loading refuses (set by hand or through the console) is not written at all.
TEST_F(LevelFileSystemTest, SavingRefusesABorderTheLoaderRefuses) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  struct Case {
    i32 border, saved;
  } cases[] = {{16, 0}, {15, 1}, {-1, 0}, {0, 1}};
  for (const Case& c : cases) {
    CLevel level;
    ASSERT_EQ(level.CreateEmpty(32, 32, 0, 0), 1);
    level.borderWidth = c.border;
    std::string name = "Border" + std::to_string(c.border + 1);
    EXPECT_EQ(level.SaveEditorLevel(name.c_str()), c.saved) << c.border;
    u8 id[16];
    EXPECT_EQ(LookUpLevelFileId(CNarrowString(name.c_str()), id), c.saved == 1) << c.border;
  }
}

}  // namespace

namespace {

// The level and mission the editor wrote, damaged on disk past the part their readers need:
// each copy is refused whole, and the undamaged files still load.
TEST_F(LevelFileSystemTest, DamagedLevelAndMissionFilesAreRefused) {
  u8 teren[16];
  WriteTerrainSet("Teren1", 3, teren);
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(64, 64, 0, 0), 1);
  level.name = "Plain";
  level.borderWidth = 8;
  ASSERT_EQ(level.SaveEditorLevel("Plain"), 1);
  level.info.name = "Plain mission";
  SetPlayerStartPoint(level.info, 0, 10, 10);
  u8 mission[16];
  WriteMission(level, "Plain", mission);
  CLevelListEntry good;
  ASSERT_EQ(ReadLevelInfo(mission, good, 0), 1);
  const auto loads = [&](bool* levelLoaded, bool* missionRead) {
    // The file system keeps each file's header, which the damage leaves alone; the rest is read
    // from the disk at each open.
    CLevelListEntry entry;
    *missionRead = ReadLevelInfo(mission, entry, 0) == 1;
    CLevel loaded(&good.record);
    *levelLoaded = LoadLevelFromFile(loaded, good.record.levelId, 0, 0) == 1;
  };
  bool levelLoaded = false;
  bool missionRead = false;
  loads(&levelLoaded, &missionRead);
  ASSERT_TRUE(levelLoaded);
  ASSERT_TRUE(missionRead);
  for (const char* name : {"Levels/Plain.lnd", "Levels/Plain.mis"}) {
    // The saved files lie in the output or the data folder, as the settings put them.
    std::string host = out.Host() + "/" + name;
    if (fixture::ReadHostFile(host).empty()) host = data.Host() + "/" + name;
    const std::vector<u8> whole = fixture::ReadHostFile(host);
    ASSERT_GT(whole.size(), 64u) << name;
    std::vector<std::vector<u8>> damaged;
    // Whole bytes changed through the back half, where the body's compressed stream lies, and
    // the last bytes, its check value, cut off.
    for (size_t at = whole.size() / 2; at + 1 < whole.size(); at += 1 + whole.size() / 40) {
      std::vector<u8> changed = whole;
      changed[at] ^= 0xFF;
      damaged.push_back(changed);
    }
    for (size_t cut = 1; cut <= 4; ++cut) damaged.emplace_back(whole.begin(), whole.end() - long(cut));
    for (size_t n = 0; n < damaged.size(); ++n) {
      fixture::WriteHostFile(host, damaged[n], fixture::FileTimeFromUnix(1600000000 + i64(n)));
      loads(&levelLoaded, &missionRead);
      const bool isLevel = std::string(name).find(".lnd") != std::string::npos;
      EXPECT_FALSE(isLevel ? levelLoaded : missionRead) << name << " damage " << n;
    }
    fixture::WriteHostFile(host, whole, fixture::FileTimeFromUnix(1700000000));
  }
  loads(&levelLoaded, &missionRead);
  EXPECT_TRUE(levelLoaded);
  EXPECT_TRUE(missionRead);
}

}  // namespace
