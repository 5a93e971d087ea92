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
#include "gamedata/session_state.h"
#include "data_writers/le_bytes.h"
#include "support/level_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

using testing_support::BuildMissionBody;
using testing_support::MissionFixture;
using testing_support::OwnedBuffer;
using testing_support::ScopedService;

namespace {

// Writes missions to memory and reads them back, checking the level's info, its point tables and
// the cells. LoadMission reads in the order of the body: version, information record, then the
// level part with its object lines. Object lines, player races and object owners come from
// replaceable services, so the tests put their own objects in those slots. Recorded lines collect
// in parsedLines, and cells sit in the global cellMaps, so both outlive a single level. The tests
// give a level its rectangle before loading into it.
std::vector<std::string> parsedLines;

// Keeps a copy of the text, as emplace_back builds a string of its own, and returns 1 so that
// loading goes on to the next line.
i32 RecordLine(const CNarrowString& line) {
  parsedLines.emplace_back(line.Text());
  return 1;
}

// A version of 0 means the tag was refused. A version with loaded still 0 means that the
// information record or the level part failed.
struct ReadMission {
  u32 version = 0;
  i32 loaded = 0;
};

ReadMission LoadMission(CLevel& level, const std::vector<u8>& bytes, u32 recordedTag) {
  OwnedBuffer body(bytes);
  CMemoryStream in(&body.data, &body.size, kModeRead);
  ReadMission result;
  result.version = ReadMissionVersion(in, recordedTag);
  // Stops at the first part that fails, since each part starts where the one before it ended.
  if (result.version == 0 || !level.info.Load(in, result.version)) return result;
  result.loaded = LoadLevelObjectLines(level, in, result.version << 24);
  return result;
}

class MissionTest : public ::testing::Test {
 protected:
  struct CRecordingLines : ILevelObjectLines {
    i32 ParseObjectLine(CLevel&, const CNarrowString& line, u32) override { return RecordLine(line); }
  };
  // The list is global, so lines from an earlier test would otherwise still be in it.
  void SetUp() override { parsedLines.clear(); }
  // Has to stand before linesService: members are built in order and destroyed in reverse, so the
  // recorder outlives the helper that refers to it.
  CRecordingLines lines;
  ScopedService<ILevelObjectLines> linesService{levelObjectLines, lines};
};

// Versions 7 to 9 are accepted only as recorded tags, and version 6 only as the body's first word
// when nothing is recorded. That is why 0x0600444D gives 0 in the first place and 6 in the second.
// A level file's tag, which ends in 4C, is refused here.
TEST_F(MissionTest, VersionsAndTags) {
  struct Case {
    u32 recorded;
    u32 bodyWord;
    u32 version;
  } cases[] = {{0x0900444D, 0, 9}, {0x0800444D, 0, 8}, {0x0700444D, 0, 7}, {0x0600444D, 0, 0},
               {0x0A00444D, 0, 0}, {0, 0x0600444D, 6}, {0, 0x0700444D, 0}, {0x0900444C, 0, 0},
               // only the known content tags: the byte under the version is 0
               {0x0901444D, 0, 0}, {0x08FF444D, 0, 0}};
  for (const Case& c : cases) {
    OwnedBuffer body(testing_support::U32Bytes({c.bodyWord}));
    CMemoryStream in(&body.data, &body.size, kModeRead);
    EXPECT_EQ(ReadMissionVersion(in, c.recorded), c.version) << std::hex << c.recorded;
  }
}

TEST_F(MissionTest, WrittenMissionReadsBackByteExact) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(64, 64, 0, 0), 1);
  // CreateEmpty sets this flag, and with it set the mission carries differences against a level
  // file. No such file is passed to the writer here.
  level.terrainChanged = 0;
  level.info.name = "Mission";
  for (u8 i = 0; i < 16; ++i) level.info.levelId[i] = u8(0xA0 + i);
  SetPlayerStartPoint(level.info, 2, 10, 12);
  SetPlayerProductionPoint(level.info, 2, 11, 13);
  level.markPoints.Set(5, PackLevelPoint(3, 4, 0, 9));
  level.markPoints.Set(22, PackLevelPoint(8, 1, 1, 0));
  level.productionPoints.Set(1, PackLevelPoint(11, 13, 0, 0));
  // The one cell with a value other than 0, so the sum that the writer puts into the level's info
  // is 5.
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
  // The production point table and the entry's own production point are separate data: key 1 is
  // looked up here, player 2's coordinates below.
  EXPECT_TRUE(loaded.productionPoints.Get(1, packed));
  EXPECT_EQ(loaded.info.CountStartPoints(), 1);
  EXPECT_EQ(loaded.info.players[2].productionY, 13);

  OwnedBuffer again;
  {
    CMemoryStream out(&again.data, &again.size, kModeWrite);
    // The cells are still those of the first level, because the maps are global, so the sum is 5
    // again and the bytes can match.
    ASSERT_EQ(WriteMissionLevelPart(loaded, out, nullptr, 4), 1);
    out.Close();
  }
  EXPECT_EQ(again.Bytes(), written.Bytes());
}

// Expected bytes of the mission body (the version 8/9 record, then the level part
// with terrain changes, points and object lines), laid out by the test support's builder.
TEST_F(MissionTest, TheWrittenBodyFollowsTheFieldTable) {
  struct TLines : ILevelObjectLines {
    void WriteObjectLines(CLevel&, CStream& stream) override {
      for (const char* line : {"1, 2, 0, 64, 3, 100, 0, 0, -1 Tank", "bridge Span 4, 5, 0, 8, 1"})
        WriteNarrowString(stream, CNarrowString(line));
    }
  } objectLines;
  // Takes the slot from the fixture's recorder for this test, because the recorder only overrides
  // parsing and writes no lines of its own.
  ScopedService<ILevelObjectLines> linesSlot{levelObjectLines, objectLines};

  CLevel level;
  // Columns 16 to 31 and rows 0 to 31. Width and height differ, so swapping them would change the
  // expected bytes.
  ASSERT_EQ(level.CreateEmpty(16, 32, 16, 0), 1);
  level.info.name = "Exact mission";
  for (u8 i = 0; i < 16; ++i) level.info.levelId[i] = u8(0x30 + i);
  level.info.liquidKind = 2;
  SetPlayerStartPoint(level.info, 0, 3, 4);
  SetPlayerProductionPoint(level.info, 0, 5, 6);
  SetPlayerStartPoint(level.info, 5, 7, 8);
  level.info.players[5].flags |= 0xF4;  // race and object bits the refresh replaces
  level.seaLevel = 2222;
  level.markPoints.Set(0x11, 0xAAAA0001);
  level.markPoints.Set(0x32, 0xAAAA0002);
  level.productionPoints.Set(0x23, 0xBBBB0001);

  // The level file the differences are taken against, and the level's own maps.
  testing_support::LevelFixture file;
  file.version = 4;
  file.width = 16;
  file.height = 32;
  file.border = 2;
  testing_support::MissionFixture mission;
  mission.version = 9;
  mission.name = "Exact mission";
  for (u8 i = 0; i < 16; ++i) mission.levelId[i] = u8(0x30 + i);
  mission.liquidKind = 2;
  mission.width = 16;
  mission.height = 32;
  mission.recordFlags = 1;
  // Clears the builder's default entries, so that only players 0 and 5 are expected to hold
  // points.
  for (auto& player : mission.players) player = {0, 0, 0, 0, 0};  // entries never set
  mission.players[0] = {kEntryStartSet | kEntryProductionSet, 3, 4, 5, 6};
  mission.players[5] = {kEntryStartSet, 7, 8, 0, 0};
  mission.terrainChanged = true;
  mission.seaLevel = 2222;
  u32 sum = 0;
  for (i32 y = 0; y < 32; ++y) {
    for (i32 x = 16; x < 32; ++x) {
      const i32 i = CellIndex(x, y);
      file.altitudes.push_back(u16(2000 + x));
      file.tiles.push_back(u8(y));
      file.surfaces.push_back(u8(x & 3));
      file.cellValues.push_back(u8(9));
      file.heightLayers.push_back(0);
      cellMaps.altitude[i] = u16(1990 + y);
      cellMaps.tile[i] = u8(64);
      cellMaps.surface[i] = u8(x & 7);
      cellMaps.cellValue[i] = u8(x);
      cellMaps.heightLayer[i] = u16(0x4000 + y);
      // Columns 16 to 31 add up to 376 in each of the 32 rows, 12032 in all.
      sum += u32(x);
      // The level's own value minus the file's, cut to 16 bits: cell (16, 0) gives 1990 - 2016 =
      // -26, stored as 0xFFE6. The reader gets the value back by adding with the same wrap.
      mission.altitudeChanges.push_back(u16((1990 + y) - (2000 + x)));
      mission.tileChanges.push_back(u8(64 - y));
      // Comes to 0 or 4: column 20 has 4 in the level and 0 in the file.
      mission.surfaceChanges.push_back(u8((x & 7) - (x & 3)));
      mission.cellValueChanges.push_back(u8(x - 9));
      // The file's layers are all 0 here, so the expected value is the level's own.
      mission.heightLayers.push_back(u16(0x4000 + y));
    }
  }
  level.terrainChanged = 1;
  mission.cellValueSum = sum;
  mission.markPoints = {{0x11, 0xAAAA0001}, {0x32, 0xAAAA0002}};  // table order: buckets 1, 3
  mission.productionPoints = {{0x23, 0xBBBB0001}};
  mission.objectLines = {"1, 2, 0, 64, 3, 100, 0, 0, -1 Tank", "bridge Span 4, 5, 0, 8, 1"};

  OwnedBuffer fileBody(testing_support::BuildLevelBody(file));
  // A version 4 body has no tag word, so the stream already stands on the width when the writer
  // gets it.
  CMemoryStream fileStream(&fileBody.data, &fileBody.size, kModeRead);
  OwnedBuffer written;
  {
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    ASSERT_EQ(WriteMissionLevelPart(level, out, &fileStream, 4), 1);
    out.Close();
  }
  EXPECT_EQ(written.Bytes(), BuildMissionBody(mission));
}

TEST_F(MissionTest, OlderRecordsConvert) {
  MissionFixture fixture;
  fixture.version = 7;
  fixture.players[0] = {0xF, 5, 6, 0, 0};  // old bits 0..3
  fixture.markPoints = {{1, 2}, {1, 3}};   // a repeated key takes the later value
  fixture.objectLines = {"Tank 1 2", "Jeep 3 4"};
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  // Put in beforehand, so the count of 0 checked below shows that loading empties the table.
  level.productionPoints.Set(7, 7);
  ReadMission read = LoadMission(level, BuildMissionBody(fixture), 0x0700444D);
  ASSERT_EQ(read.loaded, 1);
  const CLevelPlayerEntry& entry = level.info.players[0];
  // The old value 0xF turns into 0x35: the start bit 1, the object bit 4 and race 3 in the bits
  // from 4 up. Bit 1 stays clear because a version 7 entry has no production point, and its
  // coordinate reads 0xFF.
  EXPECT_EQ(entry.flags, 1u | 4u | 0x30u);
  EXPECT_EQ(entry.startX, 5);
  EXPECT_EQ(entry.productionX, 0xFF);
  EXPECT_EQ(level.productionPoints.GetCount(), 0);  // versions before 9 carry none
  u32 value = 0;
  EXPECT_TRUE(level.markPoints.Get(1, value));
  EXPECT_EQ(value, 3u);
  // The lines arrive in file order, and the empty one that ends the list is not handed to the
  // parser.
  EXPECT_EQ(parsedLines, (std::vector<std::string>{"Tank 1 2", "Jeep 3 4"}));
}

// This version refers to its level by file name instead of by id. A name that finds no file does
// not stop the load.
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

// In this version a production point belongs to the player entry and is read from there. The
// level's separate production point table comes only with version 9, so it stays empty.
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
    // The level is saved before the cell changes, so this body still holds 2048 at (1, 0).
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
  // The entries start at byte 33, and 16 of them at 8 bytes each end at 161. The changed word
  // takes bytes 161 and 162, the difference of cell (0, 0) the next two, and that of (1, 0) bytes
  // 165 and 166. There 2047 - 2048 = -1 is stored as FF FF.
  ASSERT_GT(bytes.size(), changedAt + 6);
  EXPECT_EQ(bytes[changedAt], 1);
  EXPECT_EQ(bytes[changedAt + 4], 0xFF);
  EXPECT_EQ(bytes[changedAt + 5], 0xFF);

  // Loading adds the differences to what the maps hold, so the file's value must be back first.
  // Left at 2047, the cell would come out as 2046.
  cellMaps.altitude[CellIndex(1, 0)] = 2048;
  CLevel loaded;
  loaded.SetRectangle(0, 0, 32, 32);
  ASSERT_EQ(LoadMission(loaded, bytes, kMissionTagV9).loaded, 1);
  EXPECT_EQ(cellMaps.altitude[CellIndex(1, 0)], 2047);
  // The floor follows the changed altitude, so loading works it out after adding the differences.
  EXPECT_EQ(cellMaps.floor[0][CellIndex(1, 0)], 2047);
  // Nothing sets the flag while loading the object lines; it is saved with the level.
  EXPECT_EQ(loaded.terrainChanged, 0u);
}

// One object serves both slots. Players 1, 3 and 7 have the races 5, 2 and 0x1F and the others 0,
// while the owner mask sets one bit per player, here 3 and 9.
struct TMissionPlayers : ISessionState, ILevelObjects {
  i32 PlayerSlotRace(i32 n) override { return n == 1 ? 5 : n == 3 ? 2 : n == 7 ? 0x1F : 0; }
  u16 PlayersOwningObjects(CLevel&) override { return u16(1 << 3 | 1 << 9); }
};

TEST_F(MissionTest, WritingRefreshesThePlayerEntries) {
  CLevel level;
  ASSERT_EQ(level.CreateEmpty(32, 32, 0, 0), 1);
  level.terrainChanged = 0;
  // Old data on purpose: race 5 in the upper four bits and the object bit 4, both of which the
  // writer must replace.
  for (CLevelPlayerEntry& entry : level.info.players) entry.flags = 0x54;
  level.info.players[0].flags = 0x57;  // start and production points stay
  // Writing changes the level too: the writer refreshes level.info before the record goes out, so
  // the checks look at both the level and the returned bytes.
  auto write = [&] {
    OwnedBuffer written;
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    EXPECT_EQ(WriteMissionLevelPart(level, out, nullptr, 4), 1);
    out.Close();
    return written.Bytes();
  };
  // No player slots and no objects: race 0 and bit 2 clear everywhere.
  std::vector<u8> bytes = write();
  EXPECT_EQ(level.info.players[0].flags, 0x03u);
  for (i32 n = 1; n < 16; ++n) EXPECT_EQ(level.info.players[n].flags, 0u) << n;
  // The written record carries the refreshed flags (entry 1 at 33 + 8 bytes, flags first).
  ASSERT_GT(bytes.size(), 45u);
  EXPECT_EQ(bytes[41], 0);

  TMissionPlayers players;
  ScopedService<ISessionState> session{sessionState, players};
  ScopedService<ILevelObjects> objects{levelObjects, players};
  bytes = write();
  EXPECT_EQ(level.info.players[0].flags, 0x03u);
  // The race goes into the bits from 4 up: 5 becomes 0x50. Player 3 has race 2 and owns objects,
  // so its flags are 0x20 + 4 = 0x24.
  EXPECT_EQ(level.info.players[1].flags, 0x50u);
  EXPECT_EQ(level.info.players[3].flags, 0x24u);
  EXPECT_EQ(level.info.players[7].flags, 0xF0u);  // the race's low four bits
  // Race 0, but its bit in the owner mask is set, so only the object bit remains.
  EXPECT_EQ(level.info.players[9].flags, 0x04u);
  EXPECT_EQ(level.info.players[2].flags, 0u);
  EXPECT_EQ(bytes[41], 0x50);
}

TEST_F(MissionTest, HostileCountsAreRefused) {
  CLevel level;
  level.SetRectangle(0, 0, 32, 32);
  MissionFixture fixture;
  fixture.version = 9;
  std::vector<u8> good = BuildMissionBody(fixture);
  // Where the level part starts: the last 10 bytes of the good body are the 2-byte changed word,
  // two 2-byte counts of 0 and the 4-byte length of the empty line.
  size_t levelPart = good.size() - 2 - 2 - 2 - 4;  // changed word, two counts, the empty line
  std::vector<u8> manyPoints(good.begin(), good.begin() + levelPart + 2);
  // Claims 65535 mark points with only 4 bytes behind the count.
  manyPoints.insert(manyPoints.end(), {0xFF, 0xFF, 1, 2, 3, 4});
  std::vector<u8> hugeLine(good.begin(), good.end() - 4);
  // Replaces the length of the closing empty line with 0xFFFFFFFF, followed by a single character.
  hugeLine.insert(hugeLine.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'a'});
  std::vector<u8> changedButShort(good.begin(), good.begin() + levelPart);
  // Sets the changed word to 1 and then gives 2 bytes, where the altitudes of 32 by 32 cells alone
  // need 2048.
  changedButShort.insert(changedButShort.end(), {1, 0, 7, 7});
  for (const std::vector<u8>& bytes : {manyPoints, hugeLine, changedButShort}) {
    CLevel target;
    target.SetRectangle(0, 0, 32, 32);
    EXPECT_EQ(LoadMission(target, bytes, kMissionTagV9).loaded, 0);
  }
  // The unaltered body loads, so the three refusals come from the altered parts and not from the
  // fixture.
  EXPECT_EQ(LoadMission(level, good, kMissionTagV9).loaded, 1);
}

}  // namespace
