// The building's tick and orders: removal countdowns, switching, the collapse and capture.
#include <gtest/gtest.h>

#include <utility>

#include "building_fixture.h"
#include "core/random.h"
#include "objects/order.h"

namespace {

using namespace testing_support;

// Gives orders to buildings made from small records, then calls Tick by hand and checks the
// countdown, the removal mode and the return value: 1 while the building stands, 0 once it has
// left the block grid. The fixture loads the records before a test body runs, Order wraps a
// command for BeginOrder, and TRecordingOwner takes a player's place where the registration
// reasons matter. Ticks are counted exactly, so a countdown that is one step longer or shorter
// fails.
constexpr u32 kSequenceClass = 0x10004;

// Records the reasons the building registers come with.
class TRecordingOwner : public TOwner {
 public:
  using TOwner::TOwner;
  // Keeps just the reason and does not call the base, so a TRecordingOwner shows what the building
  // passed and nothing else.
  void AddBuilding(CGeneric*, i32 reason) override { added.push_back(reason); }
  void RemoveBuilding(CGeneric*, i32 reason, i32) override { removed.push_back(reason); }
  std::vector<i32> added;
  std::vector<i32> removed;
};

class BuildingTickTest : public BuildingTest {
 protected:
  // The braced list copies the records, so fields and links have to be set before LoadBuildings
  // runs.
  BuildingTickTest() {
    ParRecord unsellable = BuildingRecord("Unsellable", 0);
    // The assignment replaces the whole flags field, so the layer bit has to be named beside the
    // sale ban.
    unsellable.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | kBuildingCannotBeSold);
    ParRecord sequence = ObjectRecord("Collapse", kSequenceClass, 20);
    sequence.fields[17] = Num(1);
    // This 3 is the countdown that the collapse test reads after Destroy.
    sequence.fields[18] = Num(3);
    sequence.fields[19] = Num(0);
    ParRecord collapsing = BuildingRecord("Collapsing", 0);
    Link(collapsing, kValueDestructionEffect, "Collapse");
    LoadBuildings({BuildingRecord("Plain", 0), BuildingRecord("Framed", kBuildingInFrame),
                   unsellable, sequence, collapsing});
  }
  // The order lives on the stack for this one call; first lands in the first point's first byte,
  // where command 259 takes its argument.
  static i32 Order(CBuilding& building, u16 command, u8 first = 0) {
    COrder order(command);
    order.firstPoint[0] = first;
    return building.BeginOrder(&order);
  }
};

TEST_F(BuildingTickTest, SelfDestructionTakesFiveSecondsAndTellsTheInterfaceEachSecond) {
  CBuilding* building = Placed("Plain", &red);
  ASSERT_EQ(Order(*building, 260), 1);
  EXPECT_EQ(building->countdown, 100);
  i32 textChanges = 0;
  for (i32 tick = 0; tick < 100; ++tick) {
    // Cleared before the tick, so a set flag afterwards was raised by this tick and not left over
    // from an earlier one. At 20 ticks a second, 100 ticks raise it 5 times.
    building->flags &= ~kFlagTextsChanged;
    ASSERT_EQ(building->Tick(0), 1) << tick;
    if (building->flags & kFlagTextsChanged) ++textChanges;
  }
  EXPECT_EQ(textChanges, 5);
  // The hundredth tick still answers 1; it is the one after it that removes the building.
  EXPECT_EQ(building->Tick(0), 0) << "the countdown ran out";
  EXPECT_FALSE(building->IsInBlockGrid());
}

TEST_F(BuildingTickTest, SaleAndSelfDestructionExcludeEachOther) {
  CBuilding* building = Placed("Plain", &red);
  Order(*building, 261);
  // Ten ticks use up part of the sale's countdown, so the 100 seen after the next order must be a
  // restart and not the old value carried over.
  for (i32 tick = 0; tick < 10; ++tick) building->Tick(0);
  EXPECT_EQ(building->removalMode, kRemovalSelling);
  Order(*building, 260);
  EXPECT_EQ(building->removalMode, kRemovalSelfDestruct) << "the sale is cancelled";
  EXPECT_EQ(building->countdown, 100) << "a fresh countdown";
  // The same order given twice works as a toggle: the second one ends the self-destruction and
  // clears the countdown.
  Order(*building, 260);
  EXPECT_EQ(building->removalMode, 0);
  EXPECT_EQ(building->countdown, kNoCountdown);
}

TEST_F(BuildingTickTest, OrdersThatChangeNothingStillAnswerAsTheTableSays) {
  struct Case {
    const char* record = "";
    bool driver = true;
    u16 command = 0;
    u8 first = 0;
    i32 answer = 0;
    u8 removalMode = 0;
    u32 enabled = 1;
    u32 active = 1;
  };
  // An answer of 1 does not mean that something changed: selling the unsellable building answers 1
  // and leaves the removal mode at 0, while the same command without a driver answers 0.
  const Case cases[] = {
      {"Unsellable", true, 261, 0, 1, 0, 1, 1},
      {"Plain", false, 261, 0, 0, 0, 1, 1},
      {"Plain", false, 259, 0xFF, 0, 0, 1, 1},
      {"Plain", true, 259, 0xFF, 1, 0, 0, 0},
      {"Framed", true, 259, 0xFF, 1, 0, 0, 0},
      {"Plain", true, 256, 0, 1, 0, 1, 1},
      {"Plain", true, 999, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CBuilding* building = Placed(c.record, &red);
    if (!c.driver) building->crewFlags &= ~kCrewCanDrive;
    EXPECT_EQ(Order(*building, c.command, c.first), c.answer) << c.record << " " << c.command;
    EXPECT_EQ(building->removalMode, c.removalMode) << c.record << " " << c.command;
    EXPECT_EQ(building->enabled, c.enabled) << c.record << " " << c.command;
    // The std::string makes this compare the text; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(building->active, c.record == std::string("Framed") ? 0u : c.active)
        << c.record << " " << c.command;
  }
}

TEST_F(BuildingTickTest, ACollapseWithoutSinkTicksShakesFromStateZeroAndVanishes) {
  CBuilding* building = Placed("Collapsing", &red);
  // A copy taken before Destroy, since the ticks below move the building.
  const CMapPos start = building->position;
  building->Destroy(0, nullptr);
  ASSERT_TRUE(building->IsCollapsing());
  EXPECT_EQ(building->countdown, 3);
  building->Destroy(0, nullptr);
  EXPECT_EQ(building->countdown, 3) << "a second destruction changes nothing";
  // Seeded after both Destroy calls, so the tick's draws start from exactly this state.
  randomBank[0] = 12345;
  u32 state = 12345;
  // The x offset takes the first draw and y the second; swapping them would swap the expected
  // offsets. A remainder of 0 to 31 less 16 gives -16 to 15.
  const i32 dx = i32(StepRandom(state) & 0x7FFF) % 32 - 16;
  const i32 dy = i32(StepRandom(state) & 0x7FFF) % 32 - 16;
  EXPECT_EQ(building->Tick(0), 1);
  EXPECT_EQ(building->position.x, u16(start.x + dx));
  EXPECT_EQ(building->position.y, u16(start.y + dy));
  EXPECT_EQ(building->position.z, start.z) << "no sinking without sink ticks";
  EXPECT_EQ(building->Tick(0), 1);
  EXPECT_EQ(building->position.x, start.x) << "back on the cell centre";
  EXPECT_EQ(building->Tick(0), 1);
  EXPECT_EQ(building->Tick(0), 0);
  EXPECT_FALSE(building->IsInBlockGrid());
}

TEST_F(BuildingTickTest, CaptureInModeZeroLeavesWithTwoAndJoinsWithThree) {
  TRecordingOwner from{5, 0};
  TRecordingOwner to{6, 0};
  CBuilding* building = Placed("Plain", &from);
  // Checked before the capture, because the later checks compare whole lists: placement must have
  // added one reason and no more.
  ASSERT_EQ(from.added, std::vector<i32>{kJoinAfterPlacement});
  building->ChangePlayer(&to, 0);
  EXPECT_EQ(from.removed, std::vector<i32>{2});
  EXPECT_EQ(to.added, std::vector<i32>{3});
  EXPECT_EQ(building->player, &to);
}

TEST_F(BuildingTickTest, ADriverLeavingSwitchesTheBuildingOff) {
  CBuilding* building = Placed("Plain", &red);
  ASSERT_EQ(building->active, 1u);
  // The call works out the driver bit afresh instead of keeping it, and the switch-off follows
  // from the lost bit.
  building->UpdateCrewFlags();
  EXPECT_EQ(building->crewFlags & kCrewCanDrive, 0u);
  EXPECT_EQ(building->active, 0u) << "the crew left";
  EXPECT_TRUE(building->flags & kFlagCommandsChanged);
  building->crewFlags |= kCrewNotNeeded;
  building->UpdateCrewFlags();
  EXPECT_EQ(building->active, 1u) << "working again once it may";
}

}  // namespace
