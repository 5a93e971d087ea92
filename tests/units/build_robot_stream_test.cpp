// The construction unit's stream form against its field table, damaged saves, and a unit saved
// in every work state resuming the same phase.
#include <gtest/gtest.h>

#include "build_robot_fixture.h"
#include "support/build_robot_form_writer.h"
#include "data_writers/le_bytes.h"
#include "support/saved_bytes.h"

namespace {

using namespace testing_support;

// Each test fills a robot, saves it to bytes, loads them into a second robot and compares. A saved
// robot ends with its own part, after the bytes of CUnit, so tests that need bad data cut that end
// off and put a tail from BuildBuildRobotTail in its place. Saving the loaded robot again and
// comparing the bytes also covers fields that a test does not name.
class BuildRobotStreamTest : public BuildRobotTest {
 protected:
  // A robot of no player, off the map: its saved form names no player or cells.
  CBuildRobot* Loose() {
    auto* robot = AsBuildRobot(CreateObjectFromRecord(GetRecordIdByName("Robot"), nullptr, 1));
    EXPECT_NE(robot, nullptr);
    kept.push_back(robot);
    return robot;
  }
};

// The same values are put by hand into the form and into the robot, so the expected bytes come
// from the form writer and not from the robot's own Save.
TEST_F(BuildRobotStreamTest, TheRobotPartFollowsTheFieldTable) {
  CBuildRobot* robot = Loose();
  BuildRobotForm f;
  f.buildKind = 3;
  f.job[0] = 4, f.job[1] = 5, f.job[2] = 1, f.job[3] = 0x80;
  f.workCell[0] = 6, f.workCell[1] = 7, f.workCell[2] = 0, f.workCell[3] = 0x40;
  // Four different bytes in each tick count make a wrong width or byte order show. The 0xFF of
  // animStep is the single byte of the -1 set on the robot below.
  f.animTicks = 0x01020304, f.animStep = 0xFF, f.workTicks = 0x0A0B0C0D;
  f.workCells = {{21, 22, 1}, {23, 24, 0}};
  f.workCellsGrowBy = 3;
  f.lastCell[0] = 19, f.lastCell[1] = 20, f.lastCell[2] = 1;
  f.previousCell[0] = 18, f.previousCell[2] = 0xFFFF;
  // The step is one signed byte in the stream: 0xFE here is the -2 of the robot's first terrain
  // cell.
  f.terrainCells = {{21, 22, 1, 0xFE, -80, -2, 320}, {22, 22, 5, 3, 64, 6, 464}};
  f.terrainCellsGrowBy = 0xFFFFFFFF;
  f.flatten[0] = 0x9, f.flatten[1] = 0x1234, f.flatten[2] = 0x56;
  f.startRampPending = 1, f.endRampPending = 2, f.rampCellCount = 3, f.endRampNeeded = 4;
  f.rampRect[0] = -3, f.rampRect[1] = 5, f.rampRect[2] = 40, f.rampRect[3] = 41;
  f.segmentIndex = 1, f.bridgeDeckZ = 0x0500, f.bridgeHeight = 0x0600;
  f.bridgeStartSide = 2, f.bridgeEndSide = 0xFF;

  robot->buildKind = f.buildKind;
  robot->jobX = 4, robot->jobY = 5, robot->jobLevel = 1, robot->jobDirection = 0x80;
  robot->workCellX = 6, robot->workCellY = 7, robot->workCellLevel = 0, robot->workDirection = 0x40;
  robot->animTicks = f.animTicks, robot->animStep = -1, robot->workTicks = f.workTicks;
  // Sets the grow-by to 3 while the array is still empty, to match workCellsGrowBy in the form.
  robot->workCells.SetSize(0, 3);
  robot->workCells.Add({21, 22, 1});
  robot->workCells.Add({23, 24, 0});
  robot->lastCell = {19, 20, 1};
  robot->previousCell = {18, 0, 0xFFFF};
  robot->terrainCells.Add({21, 22, 1, -2, -80, -2, 320});
  robot->terrainCells.Add({22, 22, 5, 3, 64, 6, 464});
  // The size stays 2, and the grow-by of -1 leaves the array's present one in place.
  robot->terrainCells.SetSize(2, -1);
  robot->flattenMask = 9, robot->flattenHeight = 0x1234, robot->flattenStep = 0x56;
  robot->startRampPending = 1, robot->endRampPending = 2, robot->rampCellCount = 3;
  robot->endRampNeeded = 4, robot->rampRect = {-3, 5, 40, 41};
  robot->segmentIndex = 1, robot->bridgeDeckZ = 0x0500, robot->bridgeHeight = 0x0600;
  robot->bridgeStartSide = 2, robot->bridgeEndSide = -1;

  // The qualified call writes the CUnit part alone. The whole save must be exactly these bytes
  // followed by the form's tail, so this test does not depend on how CUnit lays out its own
  // fields.
  const std::vector<u8> base = SavedBytes([&](CStream& s) { robot->CUnit::Save(s); });
  const std::vector<u8> whole = SavedBytes([&](CStream& s) { robot->Save(s); });
  // The array's own grow-by 0 is what it saves; 0xFFFFFFFF is what a load leaves alone.
  f.terrainCellsGrowBy = 0;
  std::vector<u8> expected = base;
  PutBytes(expected, BuildBuildRobotTail(f));
  EXPECT_EQ(whole, expected);

  const std::vector<u8> saved = SaveObject(robot);
  CRefPtr<CBuildRobot> loaded;
  loaded.Attach(LoadObject<CBuildRobot>(saved, kClassBuildRobot));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Cells(loaded->workCells), (std::vector<std::vector<i32>>{{21, 22, 1}, {23, 24, 0}}));
  ASSERT_EQ(loaded->terrainCells.GetSize(), 2);
  EXPECT_EQ(loaded->terrainCells[0].step, -2);
  EXPECT_EQ(loaded->terrainCells[1].target, 464);
  EXPECT_EQ(SaveObject(loaded.Get()), saved) << "a re-save is the same bytes";
}

// The array starts with a grow-by of 9 and the stream brings another: 0 gives 0, 7 gives 7, and
// 0xFFFFFFFF leaves the 9.
TEST_F(BuildRobotStreamTest, TheTerrainArrayKeepsItsGrowByWhenTheStreamSaysSo) {
  for (u32 growBy : {0u, 7u, 0xFFFFFFFFu}) {
    const std::vector<u8> bytes = BuildTerrainCellArray({{1, 2, 3, 4, 5, 6, 7}}, growBy);
    CTerrainCellArray cells;
    cells.SetSize(0, 9);
    u8* data = const_cast<u8*>(bytes.data());
    u32 size = u32(bytes.size());
    CMemoryStream stream(&data, &size, kModeRead);
    EXPECT_TRUE(cells.Load(stream));
    EXPECT_EQ(cells.GetGrowBy(), growBy == 0xFFFFFFFFu ? 9 : i32(growBy));
    ASSERT_EQ(cells.GetSize(), 1);
    // The seven values equal their places in the record, so the third and the last one show that
    // no field was skipped or read at a wrong width.
    EXPECT_EQ(cells[0].profile, 3);
    EXPECT_EQ(cells[0].target, 7);
  }
}

// Replaces the robot part of a saved robot with the form's bytes.
std::vector<u8> WithTail(const std::vector<u8>& saved, size_t tailSize, const std::vector<u8>& tail) {
  // The cut is counted from the end, so tailSize must be the length of the tail that the save
  // really has. The callers pass the size of a default form, which fits a robot with empty arrays
  // and no work object; a robot with work cells would need a longer one.
  std::vector<u8> bytes(saved.begin(), saved.end() - i64(tailSize));
  PutBytes(bytes, tail);
  return bytes;
}

// Two kinds of damage are told apart: numbers out of range, which the load replaces with defaults
// while the stream stays usable, and an object of the wrong class, which must put the stream in an
// error state.
TEST_F(BuildRobotStreamTest, DamagedSavesFailTheStreamAndLeaveNothingUnsafe) {
  CBuildRobot* robot = Loose();
  const std::vector<u8> saved = SaveObject(robot);
  const size_t tailSize = BuildBuildRobotTail(BuildRobotForm{}).size();
  struct Case {
    const char* what;
    BuildRobotForm form;
    bool fails;
  };
  std::vector<Case> cases;
  {
    // Index 5 with no work cells lies beyond even the place just past the last cell, so it comes
    // back as -1; kind 9 comes back as 0.
    BuildRobotForm f;
    f.buildKind = 9;
    f.segmentIndex = 5;
    cases.push_back({"kind and index out of range", f, false});
  }
  {
    // A whole unit, the archive's second object, where a building or passive belongs.
    std::vector<u8> unit = SaveObject(Loose());
    unit[0] = 2;
    BuildRobotForm f;
    f.workObject = unit;
    cases.push_back({"a unit as the work object", f, true});
  }
  for (Case& c : cases) {
    std::vector<u8> bytes = WithTail(saved, tailSize, BuildBuildRobotTail(c.form));
    u32 state = 0;
    CRefPtr<CBuildRobot> loaded;
    loaded.Attach(LoadObject<CBuildRobot>(bytes, kClassBuildRobot, &state));
    // A failed load may give an object or none, and both are accepted. If there is one, it must
    // not hold the unit as its work object.
    if (c.fails) {
      EXPECT_NE(state, u32(kStreamGood)) << c.what;
      if (loaded) {
        EXPECT_FALSE(loaded->workObject) << c.what;
      }
      continue;
    }
    ASSERT_TRUE(loaded) << c.what;
    EXPECT_EQ(loaded->buildKind, 0) << c.what;
    EXPECT_EQ(loaded->segmentIndex, -1) << c.what;
  }
}

// An index just past the cells is a state the unit is in (a new unit, a bridge after its last
// piece): a loaded game keeps it and goes on as the unsaved one.
TEST_F(BuildRobotStreamTest, AnIndexJustPastTheCellsComesBackAsItWas) {
  // Covers index 0 with no cells and index 2 with two. The rule is index <= count, not index <
  // count; a stricter check on load would turn these into -1.
  for (const i32 cells : {0, 2}) {
    CBuildRobot* robot = Loose();
    for (i32 i = 0; i < cells; ++i) robot->workCells.Add({u16(30 + i), 30, 1});
    robot->segmentIndex = cells;
    const std::vector<u8> saved = SaveObject(robot);
    CRefPtr<CBuildRobot> loaded;
    loaded.Attach(LoadObject<CBuildRobot>(saved, kClassBuildRobot));
    ASSERT_TRUE(loaded) << cells;
    EXPECT_EQ(loaded->segmentIndex, cells);
    EXPECT_EQ(SaveObject(loaded.Get()), saved) << cells;
  }
}

TEST_F(BuildRobotStreamTest, AHugeTerrainCountFailsBeforeAnythingIsAllocated) {
  CBuildRobot* robot = Loose();
  const std::vector<u8> saved = SaveObject(robot);
  const size_t tailSize = BuildBuildRobotTail(BuildRobotForm{}).size();
  std::vector<u8> tail = BuildBuildRobotTail(BuildRobotForm{});
  // The terrain array's count follows the fixed fields, the work cells and the two cells.
  const size_t at = 2 + 4 + 4 + 8 + 4 + 1 + 4 + 8 + 12;
  // The offset adds up to 47. Finding a zero count there first means that a changed field order
  // stops the test here, before the bytes of some other field are overwritten.
  ASSERT_EQ(std::vector<u8>(tail.begin() + i64(at), tail.begin() + i64(at) + 4),
            (std::vector<u8>{0, 0, 0, 0}));
  // Low byte first this is 0x7FFFFFFF, the largest positive i32, so a check for negative counts
  // alone would let it through.
  tail[at] = 0xFF, tail[at + 1] = 0xFF, tail[at + 2] = 0xFF, tail[at + 3] = 0x7F;
  u32 state = 0;
  CRefPtr<CBuildRobot> loaded;
  loaded.Attach(LoadObject<CBuildRobot>(WithTail(saved, tailSize, tail), kClassBuildRobot, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  if (loaded) {
    EXPECT_EQ(loaded->terrainCells.GetSize(), 0);
  }
}

TEST_F(BuildRobotStreamTest, EveryWorkStateComesBackWithItsPhase) {
  // The loop relies on the work states being consecutive numbers from kRobotPrepare to
  // kRobotAbandon; a state numbered outside that range would not be tested.
  for (i32 state = kRobotPrepare; state <= kRobotAbandon; ++state) {
    CBuildRobot* robot = Loose();
    robot->buildKind = kJobTrench;
    robot->SetState(state);
    // The counters are derived from the state, so every round saves other numbers and a value left
    // from a default cannot pass for a loaded one. The -1 of animStep also checks that its sign
    // survives the load.
    robot->animTicks = state - 30;
    robot->animStep = state == kRobotEndThenIdle ? -1 : 1;
    robot->workTicks = 2 * state;
    robot->extraValues[1] = u16(state);
    robot->workCells.Add({30, 30, 1});
    const std::vector<u8> saved = SaveObject(robot);
    CRefPtr<CBuildRobot> loaded;
    loaded.Attach(LoadObject<CBuildRobot>(saved, kClassBuildRobot));
    ASSERT_TRUE(loaded) << state;
    EXPECT_EQ(loaded->GetState(), state);
    EXPECT_EQ(loaded->animTicks, state - 30);
    EXPECT_EQ(loaded->animStep, robot->animStep);
    EXPECT_EQ(loaded->workTicks, 2 * state);
    EXPECT_EQ(loaded->extraValues[1], u16(state)) << "the frame of the phase";
    EXPECT_EQ(SaveObject(loaded.Get()), saved) << state;
  }
}

}  // namespace
