// The placement cursor's overlays of the interface: robot, planned and selection entries, the
// selection sync, the player switch, a repeating queue, a removed planned building and the
// tick's cadence.
#include <gtest/gtest.h>

#include <cstring>

#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "hud/interface_fixture.h"
#include "hud/placement_fixture.h"
#include "objects/command_definitions.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "objects/order.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "support/scoped_service.h"
#include "units/build_robot.h"

namespace {

using testing_support::TObject;

using testing_support::TRecordObjects;

// Drives the placement cursor held by gameInterface and reads the outcome in two places: the kinds
// in its entries list and the markers in the global cell maps. The fixture blanks those maps, adds
// a move command to the command table and serves its own record objects for the length of a test.
// A test then changes units, order queues, the selection or the player's deliveries, and lets the
// cursor take the change up through SyncSelectionEntries, SetPlayer, or ForceTick followed by
// Tick. Without such a call the entries and markers may rightly still show the earlier state.
class CursorEntriesTest : public testing_support::InterfaceTest {
 protected:
  CursorEntriesTest() : served(recordObjects, records) {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    CommandDefinition move;
    move.commandId = kCommandMove;
    move.targetingKind = 2;
    CommandTable().Add(move);
  }

  CPlacementCursor& Cursor() { return gameInterface->placementCursor; }
  // The kinds come in list order, so a comparison checks the order of the entries as well as their
  // presence.
  std::vector<u32> Kinds() {
    std::vector<u32> kinds;
    for (const CCursorEntry* entry : Cursor().entries) kinds.push_back(entry->kind);
    return kinds;
  }
  // The position is 20 * 256 + 128 = 5248 on both axes, halfway through the 256-unit span that
  // starts at 5120.
  TObject* Own(u32 classId) {
    TObject* object = Make(classId, local);
    object->position = CMapPos{20 * 256 + 128, 20 * 256 + 128, 0};
    return object;
  }
  void AddToUnits(CGeneric* unit) {
    // This binds to the player's own list pointer, not a copy, so a list made here on first use
    // stays with the player and later calls add to it.
    CObjectRefArray*& units = *local->GetUnits();
    if (!units) units = new CObjectRefArray;
    units->Add(CObjectRef<>(unit));
  }
  // The caller receives a count along with the order. Tests put the order in a queue and then call
  // Release, which leaves the queue as its holder.
  static COrder* MoveTo(u8 x, u8 y) {
    auto* order = new COrder(kCommandMove);
    order->firstPoint[0] = x;
    order->firstPoint[1] = y;
    return order;
  }
  // The site is given in cells, unlike the positions set by Own: a plan at 60, 60 is looked up
  // with ReadCellMarker(60, 60, 0).
  void Plan(i32 record, u16 x, u16 y) {
    CPurchaseOrder& item = local->deliveries.AddNew();
    item.siteFlag = 1;
    item.recordId = record;
    item.site = CMapPos{x, y, 0};
  }

  // Declared before served, so the records exist before they are registered and outlive the
  // registration, as members are destroyed in reverse order.
  TRecordObjects records;
  testing_support::ScopedService<IRecordObjects> served;
};

// No sync or tick follows the second toggle, so switching on must itself make the entries from
// what was gathered while off. The tank is only selected, not in the unit list, and so yields a
// unit entry alone.
TEST_F(CursorEntriesTest, OverlaysOffHaveNoEntriesAndOnMakeRobotPlannedAndSelectionEntriesAtOnce) {
  Cursor().ToggleOverlays();
  EXPECT_EQ(Cursor().overlaysOn, 0u);
  EXPECT_TRUE(Cursor().entries.IsEmpty());
  AddToUnits(Own(kClassBuildRobot));
  TObject* tank = Own(kClassUnit);
  gameInterface->AddToSelection(tank, 0);
  EXPECT_TRUE(Cursor().entries.IsEmpty()) << "a selection while off makes nothing";
  Cursor().ToggleOverlays();
  EXPECT_EQ(Kinds(), (std::vector<u32>{kEntryRobot, kEntryPlanned, kEntryUnit}));
}

// The planned entry stays throughout although nothing is planned; only the unit entry follows the
// selection.
TEST_F(CursorEntriesTest, ADeselectedUnitLosesItsEntryAndMarksAtTheNextSync) {
  TObject* tank = Own(kClassUnit);
  tank->orderQueue.Add(CObjectRef<>(MoveTo(30, 31)));
  tank->orderQueue[0]->Release();
  tank->queueFlags = 1;
  gameInterface->AddToSelection(tank, 0);
  Cursor().SyncSelectionEntries(0);
  ASSERT_EQ(Kinds(), (std::vector<u32>{kEntryPlanned, kEntryUnit}));
  EXPECT_EQ(ReadCellMarker(30, 31, 0), 10u) << "a move target";
  gameInterface->Deselect(tank);
  Cursor().SyncSelectionEntries(0);
  EXPECT_EQ(Kinds(), (std::vector<u32>{kEntryPlanned}));
  EXPECT_EQ(ReadCellMarker(30, 31, 0), 0u);
}

TEST_F(CursorEntriesTest, ADeselectedConstructionUnitLosesItsSelectionEntryAndItsRobotEntryShowsItsWorkAgain) {
  CObjectRef<CBuildRobot> robot;
  robot.Attach(new CBuildRobot);
  robot->player = local;
  robot->flags = kFlagInitialized | kFlagActive | 4;
  robot->position = CMapPos{20 * 256 + 128, 20 * 256 + 128, 0};
  auto* wall = new COrder(31);
  wall->firstPoint[0] = 30, wall->firstPoint[1] = 40;
  wall->secondPoint[0] = 34, wall->secondPoint[1] = 40;
  robot->orderQueue.Add(CObjectRef<>(wall));
  wall->Release();
  robot->queueFlags = 1;  // a repeating queue shows its orders from the first
  AddToUnits(robot.Get());
  // The robot is already among the player's units here, so the switch makes its entry together
  // with the planned one.
  Cursor().SetPlayer(local);
  ASSERT_EQ(Kinds(), (std::vector<u32>{kEntryRobot, kEntryPlanned}));
  auto wallMarks = [] {
    std::vector<u32> marks;
    for (i32 x = 29; x <= 35; ++x) marks.push_back(ReadCellMarker(x, 40, 0));
    return marks;
  };
  // The wall runs from x 30 to x 34 on row 40, five cells. The scan from 29 to 35 adds a blank
  // cell at each end, which would catch a line drawn too long.
  const std::vector<u32> shown = {0, 20, 20, 20, 20, 20, 0};
  EXPECT_EQ(wallMarks(), shown) << "the robot's queued wall";

  gameInterface->AddToSelection(robot.Get(), 0);
  Cursor().SyncSelectionEntries(0);
  ASSERT_EQ(Kinds(), (std::vector<u32>{kEntryRobot, kEntryPlanned, kEntryUnit}));
  EXPECT_EQ(wallMarks(), shown) << "now through its selection entry";

  // Both entries stand for the same cells, and a cell reads back one marker. Removing the
  // selection entry's marks would leave the wall blank if the robot entry were not drawn after
  // that.
  gameInterface->Deselect(robot.Get());
  Cursor().SyncSelectionEntries(0);
  EXPECT_EQ(Kinds(), (std::vector<u32>{kEntryRobot, kEntryPlanned}));
  EXPECT_EQ(wallMarks(), shown) << "the selection entry took its marks off, the robot entry drew its own again";
  EXPECT_EQ(Cursor().entries[0]->object.Get(), robot.Get());
}

TEST_F(CursorEntriesTest, ARepeatingQueueShowsEveryOrderFromTheFirst) {
  TObject* tank = Own(kClassUnit);
  for (u8 x : {40, 42, 44}) {
    tank->orderQueue.Add(CObjectRef<>(MoveTo(x, 50)));
    tank->orderQueue[tank->orderQueue.GetSize() - 1]->Release();
  }
  tank->queueIndex = -1;
  tank->queueFlags = 1;
  gameInterface->AddToSelection(tank, 0);
  Cursor().SyncSelectionEntries(0);
  for (i32 x : {40, 42, 44}) EXPECT_EQ(ReadCellMarker(x, 50, 0), 10u) << x;
  // Only the flag changes; index -1 stays. The unit entry is already there, so a forced tick is
  // enough to refresh its marks without another selection sync.
  tank->queueFlags = 0;
  Cursor().ForceTick();
  Cursor().Tick();
  for (i32 x : {40, 42, 44}) EXPECT_EQ(ReadCellMarker(x, 50, 0), 0u) << "without repeat index -1 shows none";
}

TEST_F(CursorEntriesTest, SwitchingToNoPlayerUnmarksAndKeepsTheEntries) {
  Plan(0x30001, 60, 60);
  Cursor().SetPlayer(local);
  ASSERT_EQ(Kinds(), (std::vector<u32>{kEntryPlanned}));
  EXPECT_EQ(ReadCellMarker(60, 60, 0), 6u) << "a planned building the test cannot place";
  Cursor().SetPlayer(nullptr);
  EXPECT_EQ(Kinds(), (std::vector<u32>{kEntryPlanned}));
  EXPECT_EQ(ReadCellMarker(60, 60, 0), 0u);
}

// The two footprints lie ten cells apart on the same rows, so clearing too much would show at 70
// and 71, and clearing too little at 60 and 61.
TEST_F(CursorEntriesTest, ARemovedPlannedBuildingLosesExactlyItsFootprintAtTheNextTick) {
  Plan(0x30001, 60, 60);
  Plan(0x30002, 70, 60);
  Cursor().SetPlayer(local);
  EXPECT_EQ(Cursor().plannedCount, 2);
  for (i32 x : {60, 61, 70, 71}) EXPECT_EQ(ReadCellMarker(x, 61, 0), 6u) << x;
  local->deliveries.RemoveAt(0);
  Cursor().ForceTick();
  Cursor().Tick();
  for (i32 x : {60, 61}) EXPECT_EQ(ReadCellMarker(x, 61, 0), 0u) << x;
  for (i32 x : {70, 71}) EXPECT_EQ(ReadCellMarker(x, 61, 0), 6u) << x;
  // The planned entry holds one mark for each planned building, so two marks have become one.
  EXPECT_EQ(Cursor().entries[0]->marks.GetSize(), 1);
  const i32 made = records.count;
  Cursor().ForceTick();
  Cursor().Tick();
  EXPECT_EQ(records.count, made) << "an unchanged list makes nothing";
}

TEST_F(CursorEntriesTest, TheTickFollowsTheQueueAndALevelThatGoesTakesItsObjectsAlong) {
  TObject* tank = Own(kClassUnit);
  for (u8 x : {40, 44}) {
    tank->orderQueue.Add(CObjectRef<>(MoveTo(x, 52)));
    tank->orderQueue[tank->orderQueue.GetSize() - 1]->Release();
  }
  tank->queueFlags = 1;
  gameInterface->AddToSelection(tank, 0);
  Cursor().SyncSelectionEntries(0);
  // The countdown is running after this call, so the Tick that follows the removal does no work
  // and the old marker survives it.
  Cursor().Tick();
  tank->orderQueue.RemoveAt(0);
  Cursor().Tick();
  EXPECT_EQ(ReadCellMarker(40, 52, 0), 10u) << "nothing changes between the tick's working turns";
  Cursor().ForceTick();
  Cursor().Tick();
  EXPECT_EQ(ReadCellMarker(40, 52, 0), 0u) << "the order left the queue";
  EXPECT_EQ(ReadCellMarker(44, 52, 0), 10u);

  Plan(0x30001, 60, 60);
  Cursor().ForceTick();
  Cursor().Tick();
  ASSERT_EQ(Cursor().entries[0]->marks.GetSize(), 1);
  // The unit entry refers to an object of this world and is removed whole. The planned entry
  // itself remains and loses only its mark.
  Cursor().DropWorldObjects(local->world);
  EXPECT_EQ(Kinds(), (std::vector<u32>{kEntryPlanned})) << "the unit's entry goes";
  EXPECT_TRUE(Cursor().entries[0]->marks.IsEmpty()) << "the planned ghost of the level goes";
}

TEST_F(CursorEntriesTest, TheTickWorksEvery11thTickWithOrderOverlaysAndEvery16thWithout) {
  for (u32 orderOverlays : {1u, 0u}) {
    // The call flips the setting, so it is made only when the current value differs from the
    // wanted one.
    if (Cursor().orderOverlaysOn != orderOverlays) Cursor().ToggleOrderOverlays();
    Cursor().ForceTick();
    std::vector<i32> working;
    for (i32 tick = 0; tick < 40; ++tick) {
      // Read before Tick, which changes it: a countdown at or below zero means this turn does the
      // work. ForceTick makes turn 0 such a turn, and in 40 turns the next ones are 11, 22 and 33,
      // or 16 and 32.
      const i32 before = Cursor().tickCountdown;
      Cursor().Tick();
      if (before <= 0) working.push_back(tick);
    }
    const std::vector<i32> want =
        orderOverlays ? std::vector<i32>{0, 11, 22, 33} : std::vector<i32>{0, 16, 32};
    EXPECT_EQ(working, want) << orderOverlays;
  }
}

}  // namespace
