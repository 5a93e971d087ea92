// Missions: versions and their tags, the level-information record of each version, the level
// part's points, terrain changes and object lines, and hostile counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/level_files.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_file.h"
#include "support/le_bytes.h"
#include "support/level_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

using testing_support::BuildMissionBody;
using testing_support::MissionFixture;
using testing_support::OwnedBuffer;
using testing_support::ScopedService;

namespace {

std::vector<std::string> parsedLines;

i32 RecordLine(const CNarrowString& line) {
  parsedLines.emplace_back(line.Text());
  return 1;
}

struct ReadMission {
  u32 version = 0;
  i32 loaded = 0;
};

ReadMission LoadMission(CLevel& level, const std::vector<u8>& bytes, u32 recordedTag) {
  OwnedBuffer body(bytes);
  CMemoryStream in(&body.data, &body.size, kModeRead);
  ReadMission result;
  result.version = ReadMissionVersion(in, recordedTag);
  if (result.version == 0 || !level.info.Load(in, result.version)) return result;
  result.loaded = LoadLevelObjectLines(level, in, result.version << 24);
  return result;
}

class MissionTest : public ::testing::Test {
 protected:
  struct CRecordingLines : ILevelObjectLines {
    i32 ParseObjectLine(CLevel&, const CNarrowString& line, u32) override { return RecordLine(line); }
  };
  void SetUp() override { parsedLines.clear(); }
  CRecordingLines lines;
  ScopedService<ILevelObjectLines> linesService{levelObjectLines, lines};
};

TEST_F(MissionTest, VersionsAndTags) {
  struct Case {
    u32 recorded;
    u32 bodyWord;
    u32 version;
  } cases[] = {{0x0900444D, 0, 9}, {0x0800444D, 0, 8}, {0x0700444D, 0, 7}, {0x0600444D, 0, 0},
               {0x0A00444D, 0, 0}, {0, 0x0600444D, 6}, {0, 0x0700444D, 0}, {0x0900444C, 0, 0}};
  for (const Case& c : cases) {
    OwnedBuffer body(testing_support::U32Bytes({c.bodyWord}));
    CMemoryStream in(&body.data, &body.size, kModeRead);
    EXPECT_EQ(ReadMissionVersion(in, c.recorded), c.version) << std::hex << c.recorded;
  }
}

TEST_F(MissionTest, WrittenMissionReadsBackByteExact) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(64, 64, 0, 0), 1);
  level.terrainChanged = 0;
  level.info.name = "Mission";
  for (u8 i = 0; i < 16; ++i) level.info.levelId[i] = u8(0xA0 + i);
  SetPlayerStartPoint(level.info, 2, 10, 12);
  SetPlayerProductionPoint(level.info, 2, 11, 13);
  level.markPoints.Set(5, PackLevelPoint(3, 4, 0, 9));
  level.markPoints.Set(22, PackLevelPoint(8, 1, 1, 0));
  level.productionPoints.Set(1, PackLevelPoint(11, 13, 0, 0));
  cellMaps.cellValue[CellIndex(3, 3)] = 5;

  OwnedBuffer written;
  {
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    ASSERT_EQ(WriteMissionLevelPart(level, out, nullptr, 4), 1);
    out.Close();
  }
  EXPECT_EQ(level.info.cellValueSum, 5u);

  CLevel loaded;
  loaded.SetRectangle(0, 0, 64, 64);
  ReadMission read = LoadMission(loaded, written.Bytes(), kMissionTagV9);
  ASSERT_EQ(read.loaded, 1);
  u32 packed = 0;
  EXPECT_TRUE(loaded.markPoints.Get(22, packed));
  EXPECT_EQ(packed, PackLevelPoint(8, 1, 1, 0));
  EXPECT_TRUE(loaded.productionPoints.Get(1, packed));
  EXPECT_EQ(loaded.info.CountStartPoints(), 1);
  EXPECT_EQ(loaded.info.players[2].productionY, 13);

  OwnedBuffer again;
  {
    CMemoryStream out(&again.data, &again.size, kModeWrite);
    ASSERT_EQ(WriteMissionLevelPart(loaded, out, nullptr, 4), 1);
    out.Close();
  }
  EXPECT_EQ(again.Bytes(), written.Bytes());
}

TEST_F(MissionTest, OlderRecordsConvert) {
  MissionFixture fixture;
  fixture.version = 7;
  fixture.players[0] = {0xF, 5, 6, 0, 0};  // old bits 0..3
  fixture.markPoints = {{1, 2}, {1, 3}};   // a repeated key takes the later value
  fixture.objectLines = {"Tank 1 2", "Jeep 3 4"};
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  level.productionPoints.Set(7, 7);
  ReadMission read = LoadMission(level, BuildMissionBody(fixture), 0x0700444D);
  ASSERT_EQ(read.loaded, 1);
  const CLevelPlayerEntry& entry = level.info.players[0];
  EXPECT_EQ(entry.flags, 1u | 4u | 0x30u);
  EXPECT_EQ(entry.startX, 5);
  EXPECT_EQ(entry.productionX, 0xFF);
  EXPECT_EQ(level.productionPoints.GetCount(), 0);  // versions before 9 carry none
  u32 value = 0;
  EXPECT_TRUE(level.markPoints.Get(1, value));
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(parsedLines, (std::vector<std::string>{"Tank 1 2", "Jeep 3 4"}));
}

TEST_F(MissionTest, VersionSixNamesItsLevelFile) {
  MissionFixture fixture;
  fixture.version = 6;
  fixture.levelFileName = "Missing";
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  ReadMission read = LoadMission(level, BuildMissionBody(fixture), 0);
  EXPECT_EQ(read.version, 6u);
  ASSERT_EQ(read.loaded, 1);
  for (u8 byte : level.info.levelId) EXPECT_EQ(byte, 0);  // no such file: the all-zero id
  EXPECT_EQ(level.info.width, 32);
}

TEST_F(MissionTest, VersionEightKeepsEntryProductionPoints) {
  MissionFixture fixture;
  fixture.version = 8;
  fixture.players[3] = {kEntryStartSet | kEntryProductionSet, 1, 2, 3, 4};
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  ASSERT_EQ(LoadMission(level, BuildMissionBody(fixture), 0x0800444D).loaded, 1);
  EXPECT_EQ(level.info.players[3].productionY, 4);
  EXPECT_EQ(level.productionPoints.GetCount(), 0);
}

TEST_F(MissionTest, TerrainChangesAreDifferences) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(32, 32, 0, 0), 1);
  std::vector<u8> levelBody;
  {
    OwnedBuffer file;
    CMemoryStream out(&file.data, &file.size, kModeWrite);
    ASSERT_TRUE(WriteLevelFileBody(level, out));
    out.Close();
    levelBody = file.Bytes();
  }
  cellMaps.altitude[CellIndex(1, 0)] = 2047;  // one below the file's value
  level.terrainChanged = 1;
  OwnedBuffer fileBuffer(levelBody);
  CMemoryStream file(&fileBuffer.data, &fileBuffer.size, kModeRead);
  OwnedBuffer written;
  {
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    ASSERT_EQ(WriteMissionLevelPart(level, out, &file, 4), 1);
    out.Close();
  }
  std::vector<u8> bytes = written.Bytes();
  // After the record (161 bytes and its empty name) and the changed word: the altitude
  // differences, cell (1, 0) second.
  const size_t changedAt = 161;
  ASSERT_GT(bytes.size(), changedAt + 6);
  EXPECT_EQ(bytes[changedAt], 1);
  EXPECT_EQ(bytes[changedAt + 4], 0xFF);
  EXPECT_EQ(bytes[changedAt + 5], 0xFF);

  cellMaps.altitude[CellIndex(1, 0)] = 2048;
  CLevel loaded;
  loaded.SetRectangle(0, 0, 32, 32);
  ASSERT_EQ(LoadMission(loaded, bytes, kMissionTagV9).loaded, 1);
  EXPECT_EQ(cellMaps.altitude[CellIndex(1, 0)], 2047);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(1, 0)], 2047);
  EXPECT_EQ(loaded.terrainChanged, 1u);
}

TEST_F(MissionTest, HostileCountsAreRefused) {
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  MissionFixture fixture;
  fixture.version = 9;
  std::vector<u8> good = BuildMissionBody(fixture);
  size_t levelPart = good.size() - 2 - 2 - 2 - 4;  // changed word, two counts, the empty line
  std::vector<u8> manyPoints(good.begin(), good.begin() + levelPart + 2);
  manyPoints.insert(manyPoints.end(), {0xFF, 0xFF, 1, 2, 3, 4});
  std::vector<u8> hugeLine(good.begin(), good.end() - 4);
  hugeLine.insert(hugeLine.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'a'});
  std::vector<u8> changedButShort(good.begin(), good.begin() + levelPart);
  changedButShort.insert(changedButShort.end(), {1, 0, 7, 7});
  for (const std::vector<u8>& bytes : {manyPoints, hugeLine, changedButShort}) {
    CLevel target;
    target.SetRectangle(0, 0, 32, 32);
    EXPECT_EQ(LoadMission(target, bytes, kMissionTagV9).loaded, 0);
  }
  EXPECT_EQ(LoadMission(level, good, kMissionTagV9).loaded, 1);
}

}  // namespace
