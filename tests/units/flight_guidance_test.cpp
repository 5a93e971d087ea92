// Aircraft among the buildings and units around them: a building guiding a landed aircraft,
// the hand-over to a unit that waited, and the answers a released unit gets at its goal.
#include <gtest/gtest.h>

#include "dock_stand_in.h"
#include "flight_fixture.h"
#include "support/path_maps.h"

namespace {

using namespace testing_support;
using testing_support::kMapCells;

// The docks live in the yard, and the destructor releases them before the base fixture is torn
// down.
class FlightGuidanceTest : public FlightTest {
 protected:
  FlightGuidanceTest() { LoadFlightRecords({MeshRecord("Dock", 0x201, {"Small"})}); }
  ~FlightGuidanceTest() override {
    yard.ReleaseAll();
  }
  TDock* Dock(i32 x, i32 y, i32 answer) { return yard.Place(x, y, answer); }
  TDockYard yard;
};

TEST_F(FlightGuidanceTest, AGuidedStepIsCheckedBeforeItIsTaken) {
  // A case sets the dock's answer and what stands north of the unit, then gives the expected step
  // result. Answer 0 is direction 0, north, so the cell at stake is (11, 9). A negative answer
  // sends the unit nowhere: -1 comes back as the result, while 0x80000002 ends the guidance.
  struct Case {
    const char* what = "";
    i32 answer = 0;
    bool wallNorth = false;
    bool otherDockNorth = false;
    i32 result = 0;
    bool stillGuided = true;
  } cases[] = {
      {"north onto free ground: reserved", 0, false, false, 0, true},
      {"north onto ground it cannot enter", 0, true, false, -200, true},
      {"north into another building", 0, false, true, -2000, true},
      {"the dock answers no", -1, false, false, -1, true},
      {"taken over: it plans for itself", i32(0x80000002u), false, false, kStepArrived, false},
  };
  for (const Case& c : cases) {
    TDock* dock = Dock(12, 10, c.answer);
    if (c.wallNorth) FillKind({11, 9, 12, 10}, kWallKind);
    if (c.otherDockNorth) Dock(11, 9, -1);
    CUnit* unit = Aircraft(11, 10);
    // The goal is the cell the unit stands on, so once it plans for itself it has already arrived.
    unit->SetGoal(11, 10, 0, 0x10, 0, -1);
    unit->flags |= kUnitGuided | kUnitBusy;
    // One planned step, direction 1, leads east into the dock's cell. The dock's answer has to
    // replace it.
    unit->pathSteps = u64(1) | kStepsOnTarget;
    i32 hereZ = -1, nextZ = -1;
    EXPECT_EQ(unit->GetNextFlightStep(11, 10, hereZ, nextZ, 0), c.result) << c.what;
    EXPECT_EQ(dock->asked, unit) << c.what;
    EXPECT_EQ(dock->fromX, 10) << c.what << ": asked with the cell behind";
    EXPECT_EQ((unit->flags & kUnitGuided) != 0, c.stillGuided) << c.what;
    // The comparison works both ways: a granted step reserves the cell, and a refused one must
    // leave no reservation behind.
    EXPECT_EQ(Occupancy(11, 9) == kCellReserved, c.result == 0) << c.what;
    if (c.result == 0) {
      EXPECT_TRUE(unit->flags & kUnitStepping) << c.what;
      EXPECT_EQ(unit->pathSteps, kStepsOnTarget) << c.what << ": the guided step alone";
    }
    // Walls, docks and occupancy are undone after each case, because the next one uses the same
    // cells and a leftover would change its result.
    unit->Remove(0, nullptr);
    yard.UnregisterAll();
    ClearGrid();
    FillKind({0, 0, kMapCells, kMapCells}, 0);
  }
}

TEST_F(FlightGuidanceTest, AHandOverLiftsTheWaiterNoHigherThanTheColumn) {
  // The low nibble of a plan byte is the entry level plus one, the high nibble the exit level plus
  // one. 0xFA climbs from level 9 to 14 and has no room to rise. 0xAE descends from 13 to 9, and
  // its exit is raised to D, level 12, still under the entry.
  struct Case {
    const char* what = "";
    u64 waiterLevels = 0;
    u64 after = 0;
  } cases[] = {
      {"climbing, the exit nibble stops at its top", 0xFA, 0xFA},
      {"descending, no level above the column is marked", 0xAE, 0xDE},
  };
  for (const Case& c : cases) {
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    CUnit* releaser = Aloft(10, 10, 14);
    releaser->flags |= kUnitReleased;
    releaser->waitDirs = 0x99;  // the waiter climbed aside over this cell
    CUnit* waiter = Aloft(10, 10, 9);
    waiter->airLevels = c.waiterLevels;
    waiter->waitDirs = 0x0B;  // two levels up
    waiter->flags |= kUnitWaiting;
    i32 hereZ = -1, nextZ = -1;
    releaser->GetNextFlightStep(10, 10, hereZ, nextZ, 0);
    EXPECT_FALSE(releaser->flags & kUnitReleased) << c.what;
    EXPECT_EQ(waiter->flags & (kUnitWaiting | kUnitStepping | kUnitReleased), kUnitStepping | kUnitReleased)
        << c.what;
    EXPECT_EQ(waiter->stepCountdown, 1) << c.what;
    EXPECT_EQ(waiter->airLevels, c.after) << c.what;
    // Levels 0 to 14 use bits 0 to 14 of the word, so marking a level 15 would set bit 15, the
    // aircraft bit.
    EXPECT_FALSE(cellMaps.flier[CellIndex(10, 10)] & 0x8000) << c.what << ": the aircraft bit is not ours";
    releaser->Remove(0, nullptr);
    waiter->Remove(0, nullptr);
  }
}

TEST_F(FlightGuidanceTest, AReleasedUnitWithNothingToFlyAndNoClimbPlansAsArrived) {
  CUnit* unit = Aloft(10, 10, 2);
  unit->SetGoal(10, 10, 0, 0x10, 0, -1);
  unit->stepCountdown = 0;
  unit->flags |= kUnitReleased | kUnitStepping;
  unit->waitDirs = 0xF3;  // it drifted aside: a direction, not a climb
  EXPECT_EQ(unit->PlanFlightSegment(), 0) << "a stop";
  EXPECT_FALSE(unit->flags & (kUnitReleased | kUnitStepping | kUnitMoving));
  EXPECT_TRUE(unit->flags & kUnitBusy) << "arrived: the command is done";
  // 0x33 is level 2 as both entry and exit of the own cell, with nothing held ahead.
  EXPECT_EQ(unit->airLevels, 0x33u);
}

TEST_F(FlightGuidanceTest, RemovedAloftAUnitLeavesNoAirspace) {
  CUnit* unit = Aircraft(4, 4, 64);
  FlyTo(unit, 20, 6, 1);
  for (i32 t = 0; t < 80; ++t) Tick({unit});
  // Without cells held ahead, the removal would only have to free the own cell and the test would
  // prove little.
  ASSERT_GT(unit->airLevels, 0xFFu) << "a plan ahead";
  unit->Remove(0, nullptr);
  EXPECT_EQ(MarkedAirspace(), std::vector<u16>(size_t(kMapCells * kMapCells), 0));
}

}  // namespace
