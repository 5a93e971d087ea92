// A level of passives read from object lines the way a mission load reads them: written out
// and read into a fresh world it gives the same lines and the same cell maps, and holding the
// rebuilds back until every line stands changes nothing in the maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/level_object_lines.h"
#include "buildings/passives/passive.h"
#include "buildings/passives/passive_cells.h"
#include "buildings/passives/passive_queries.h"
#include "core/memory_stream.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "gamedata/level_services.h"
#include "objects/cell_occupancy.h"
#include "objects/level_objects.h"
#include "objects/map_object_fixture.h"
#include "support/map_hash.h"
#include "data_writers/object_line_writer.h"
#include "support/stream_buffers.h"
#include "terrain_analysis/terrain_recompute.h"

namespace passive_level_fixture {  // named: its helpers share names with other files of the batch

using namespace testing_support;
using namespace data_writers;

// The level's rectangle starts at (16, 32), while the object lines and the cell helpers below
// count from its corner: a piece written at 4, 6 stands on map cell (20, 38).
constexpr i32 kX0 = 16, kY0 = 32, kSize = 48;
constexpr u16 kLand = 1980, kRiver = 2100;
constexpr i32 kDeck = 2000;

// The record is widened to 45 zeroed values first, so that the writes by index below have a place
// to land. Flags of 0 give a plain decoration, such as the rock.
ParRecord Passive(const std::string& name, u32 passiveFlags) {
  ParRecord record = MeshRecord(name, kClassPassive, {"Small"});
  record.fields.resize(45, Num(0));
  record.fields[17] = Num(100);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  record.fields[kValuePassiveAttachedEffect] = Num(0xFFFFFFFF);
  return record;
}

// Numbers run from 0, so "Wide" yields Wide0, Wide1 and so on; the fixture lines name their pieces
// by these results.
std::vector<ParRecord> Variants(const std::string& prefix, i32 count, u32 flags) {
  std::vector<ParRecord> records;
  for (i32 i = 0; i < count; ++i) records.push_back(Passive(prefix + std::to_string(i), flags));
  return records;
}

// The side tells which way a ramp meets the land: 0 up, 1 down, 2 left, 3 right, and -1 for a
// piece that meets none. In the fixture a ramp's direction agrees with it in 256ths of a turn: 0,
// 128, 192 and 64.
std::string Bridge(const char* record, i32 x, i32 y, i32 direction, i32 side) {
  return KeywordLine("bridge", record, {x, y, direction, kDeck, side});
}
std::string Generic(const char* record, i32 x, i32 y, i32 direction) {
  return GenericLine({x, y, 0, direction, 0, 100, 0, 0, -1, false, record});
}

// Every piece already shows the links and land sides around it, as planned spans do.
const std::vector<std::string>& FixtureLines() {
  // The rock must stay the last line, as the rebuild test takes it away with pop_back.
  static const std::vector<std::string> lines = {
      // A wide T: ramps at both ends of the top row and at the foot of the stem.
      Bridge("Wide0", 4, 6, 192, 2), Bridge("Wide3", 5, 6, 0, -1), Bridge("Wide0", 6, 6, 64, 3),
      Bridge("Wide1", 5, 7, 0, -1), Bridge("Wide0", 5, 8, 128, 1),
      // A narrow bridge of two ramps along axis 0.
      Bridge("Narrow0", 10, 6, 0, 0), Bridge("Narrow0", 10, 7, 128, 1),
      KeywordLine("CornerOrEdge", "Corner", {14, 6, 0, 0, 2}),
      KeywordLine("CornerOrEdge", "Edge", {16, 6, 0, 64, 1}),
      KeywordLine("railroad", "Rail", {18, 6, 1, 64, 0x2123, 0, 0}),
      // A line of three connecting pieces: two ends and a straight piece.
      Generic("Fence1", 22, 6, 192), Generic("Fence2", 23, 6, 64), Generic("Fence1", 24, 6, 64),
      Generic("Rock", 28, 6, 0),
  };
  return lines;
}

// Takes a copy, so the caller's order survives. Sorting lets the first comparison ignore the order
// in which the level writes its objects.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class PassiveLevelTest : public MapObjectTest {
 protected:
  PassiveLevelTest() {
    classes.Add<CPassive>(kClassPassive);
    ParFile file;
    for (auto& group : {Variants("Wide", kBridgeVariants, kPassiveWideBridge),
                        Variants("Narrow", kBridgeVariants, kPassiveNarrowBridge),
                        Variants("Fence", kConnectingVariants, kPassiveConnecting),
                        std::vector<ParRecord>{Passive("Corner", kPassiveCorner),
                                               Passive("Edge", kPassiveEdge),
                                               Passive("Rail", kPassiveTrack), Passive("Rock", 0)}})
      file.groups.push_back(ParGroup{0, 1, group});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    RegisterBuildingServices();
    // Each slot is emptied and its former service kept before the registration that follows, so
    // the destructor can put it back for later tests.
    previousObjects = levelObjects.Install(nullptr);
    previousTerrainObjects = terrainObjects.Install(nullptr);
    RegisterObjectServices();
    previousAnalysis = terrainAnalysis.Install(nullptr);
    RegisterTerrainAnalysis();
    RegisterLevelObjectLineServices();
    level.SetRectangle(kX0, kY0, kX0 + kSize, kY0 + kSize);
  }
  ~PassiveLevelTest() override {
    // The grid is cleared while the services registered by the constructor are still installed;
    // the earlier ones return only at the end.
    ClearGrid();
    // The terrain is the process's; the next test starts from zeroed maps.
    for (auto* map : {cellMaps.altitude, cellMaps.floor[0], cellMaps.floor[1], cellMaps.heightLayer})
      std::memset(map, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.tile, 0, sizeof cellMaps.tile);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    terrainAnalysis.Install(previousAnalysis);
    levelObjects.Install(previousObjects);
    terrainObjects.Install(previousTerrainObjects);
  }

  // A fresh world: the terrain alone, a river under the bridges.
  static void LayTerrain() {
    // Flags are wiped along with the grid, so track and edge marks of an earlier level can't pass
    // for results of the next one.
    ClearGrid();
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    for (i32 y = kY0; y < kY0 + kSize; ++y)
      for (i32 x = kX0; x < kX0 + kSize; ++x) {
        const i32 i = CellIndex(x, y);
        const i32 rx = x - kX0, ry = y - kY0;
        // Water runs along row 6 from x 4 to 10 and down columns 5 and 10 through row 8. That
        // covers every bridge cell, while (3, 6), left of the T's left ramp, stays land.
        const bool river = (ry == 6 && rx >= 4 && rx <= 10) || ((rx == 5 || rx == 10) && ry >= 7 && ry <= 8);
        cellMaps.altitude[i] = kLand;
        cellMaps.floor[0][i] = kLand;
        cellMaps.floor[1][i] = kEmptyGroundHeight;
        cellMaps.heightLayer[i] = river ? kRiver : 0;
        cellMaps.tile[i] = kTileNone;
      }
  }
  // As a mission load reads its lines: maps reset, rebuilds held back unless unbatched.
  void ReadLevel(const std::vector<std::string>& lines, bool batched) {
    LayTerrain();
    // The reset has to follow the terrain and precede the first line, so that both modes start
    // from the same bare ground.
    level.RebuildCellMaps(kRebuildReset | (batched ? kRebuildKeepSuspended : 0));
    for (const std::string& line : lines)
      EXPECT_EQ(levelObjectLines->ParseObjectLine(level, CNarrowString(line.c_str()), 0), 1) << line;
    // Called in both modes, which leaves the suspend flag as the only difference between a batched
    // and an unbatched read.
    level.FinishObjectPlacement();
  }
  std::vector<std::string> WriteLevel() {
    OwnedBuffer buffer;
    {
      // The inner block closes and destroys the stream before the buffer it writes to is read.
      CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
      levelObjectLines->WriteObjectLines(level, stream);
      EXPECT_TRUE(stream.IsGood());
      stream.Close();
    }
    const std::vector<u8> bytes = buffer.Bytes();
    std::vector<std::string> lines;
    // Each line is stored as a four-byte length, lowest byte first, then its characters. A length
    // of 5 takes the characters at 4 to 8 and moves on by 9.
    for (size_t at = 0; at + 4 <= bytes.size();) {
      // Bytes are widened to u32 before shifting, since a plain u8 would become a signed int and
      // 24 bits could overflow it.
      const u32 length = u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
                         u32(bytes[at + 3]) << 24;
      lines.emplace_back(bytes.begin() + long(at + 4), bytes.begin() + long(at + 4 + length));
      at += 4 + length;
    }
    return lines;
  }
  static u64 MapHash() { return HashObjectMarks({kX0, kY0, kX0 + kSize, kY0 + kSize}); }
  static u32 Kind(i32 x, i32 y) { return GetCellKind(kX0 + x, kY0 + y, 0); }
  static u8 CellFlags(i32 x, i32 y) { return cellMaps.cellFlags[CellIndex(kX0 + x, kY0 + y)]; }
  static bool Open(i32 x, i32 y, u32 step) {
    return IsCellStepOpen(cellMaps.cellWords[CellIndex(kX0 + x, kY0 + y)], 0, step);
  }

  // Destroyed only after the destructor's body has run, so the class registration outlasts
  // ClearGrid there.
  ScopedClasses classes;
  ILevelObjects* previousObjects = nullptr;
  ITerrainObjects* previousTerrainObjects = nullptr;
  ITerrainAnalysis* previousAnalysis = nullptr;
};

TEST_F(PassiveLevelTest, AFixtureLevelWrittenAndReadBackGivesTheSameLinesAndMaps) {
  ReadLevel(FixtureLines(), true);
  const std::vector<std::string> written = WriteLevel();
  EXPECT_EQ(Sorted(written), Sorted(FixtureLines())) << "every piece kept its look";
  const u64 hash = MapHash();
  for (const auto& [x, y] : {std::pair{4, 6}, {5, 6}, {6, 6}, {5, 7}, {5, 8}, {10, 6}, {10, 7}})
    EXPECT_EQ(Kind(x, y), kCellKindBridge) << x << ", " << y;
  EXPECT_TRUE(Open(5, 7, kStepUp)) << "the stem meets the top row";
  EXPECT_TRUE(Open(4, 6, kStepLeft)) << "the left ramp meets the land";
  EXPECT_TRUE(Open(10, 7, kStepUp)) << "narrow pieces along their axis";
  // Cell (11, 6) is the land to the right of the narrow bridge's upper ramp, so a step left from
  // it would enter the deck from the side.
  EXPECT_FALSE(Open(11, 6, kStepLeft)) << "narrow: never sideways";
  EXPECT_EQ(GetOccupancyKind(kX0 + 28, kY0 + 6, 0), kOccupancyStructure) << "the rock's marker";
  EXPECT_EQ(GetOccupancyKind(kX0 + 18, kY0 + 6, 1), kOccupancyStructure) << "the rail on layer 1";
  EXPECT_EQ(CellFlags(18, 6) & kCellFlagTrack, kCellFlagTrack);
  EXPECT_EQ(CellFlags(16, 6) & kCellFlagEdgePiece, kCellFlagEdgePiece);
  // The edge piece stands at (16, 6), yet the cell on its other side carries the flag too.
  EXPECT_EQ(CellFlags(17, 6) & kCellFlagEdgePiece, kCellFlagEdgePiece) << "across the edge";

  ReadLevel(written, true);
  // No sorting this time: reading the written lines and writing them again must keep their order
  // as well.
  EXPECT_EQ(WriteLevel(), written);
  EXPECT_EQ(MapHash(), hash);
}

TEST_F(PassiveLevelTest, HoldingRebuildsBackUntilEveryLineStandsLeavesTheSameMaps) {
  ReadLevel(FixtureLines(), false);
  const u64 unbatched = MapHash();
  ReadLevel(FixtureLines(), true);
  EXPECT_EQ(MapHash(), unbatched);
  std::vector<std::string> withoutRock = FixtureLines();
  withoutRock.pop_back();
  ReadLevel(withoutRock, true);
  // This guards the equality above: if the hash missed a single rock, equal hashes would prove
  // little.
  EXPECT_NE(MapHash(), unbatched) << "one decoration less shows in the maps";
}

}  // namespace passive_level_fixture
