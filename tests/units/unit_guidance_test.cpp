// Buildings guiding units in: the step they give is checked against the ground and the cells
// it leads into, and a unit whose last step leads into a building asks it for guidance.
#include <gtest/gtest.h>

#include "gamedata/path_regions.h"
#include "objects/cell_occupancy.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "units/step_queue.h"
#include "dock_stand_in.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;

// Sets up a small open map with path sectors and movement budgets, then places docks that give a
// fixed answer when a unit asks for its next step. The tests call GetNextStepDirection on a unit
// beside a dock and compare the result, the guided and busy flags and the cell marks. The docks
// are released before the base class releases the units.
class UnitGuidanceTest : public UnitTest {
 protected:
  UnitGuidanceTest() {
    LoadUnitRecords({MeshRecord("Dock", 0x201, {"Small"})});
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    // Steps are opened before the path sectors are built, and both cover the full 32 by 32 map.
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
  }
  ~UnitGuidanceTest() override {
    yard.ReleaseAll();
    ClearPathSectors();
  }
  TDock* Dock(i32 x, i32 y, i32 answer) { return yard.Place(x, y, answer); }
  TDockYard yard;
};

TEST_F(UnitGuidanceTest, TheGuidedStepIsCheckedBeforeItIsTaken) {
  struct Case {
    const char* what;
    i32 answer;
    bool wallNorth;
    bool otherDockNorth;
    i32 result;
    bool stillGuided;
  };
  // The unit stands at (11, 10) with the dock to its east, so answer 0 leads to (11, 9). Blocked
  // ground there turns the answer into -200 and another building into -2000; negative answers from
  // the dock itself come back unchanged.
  const Case cases[] = {
      {"north onto free ground: reserved", 0, false, false, 0, true},
      {"east into the dock itself", 1, false, false, 1, true},
      {"north onto ground it cannot enter", 0, true, false, -200, true},
      {"north into another building", 0, false, true, -2000, true},
      {"the dock answers no", -1, false, false, -1, true},
      {"still moving on the dock", i32(0x80000001u), false, false, i32(0x80000001u), true},
  };
  for (const Case& c : cases) {
    TDock* dock = Dock(12, 10, c.answer);
    if (c.wallNorth) {
      // The rectangle's far edge is exclusive, so just cell (11, 9) becomes wall. The steps are
      // opened again to take in the changed ground.
      FillKind({11, 9, 12, 10}, kWallKind);
      OpenSteps({0, 0, kMapCells, kMapCells}, true);
    }
    if (c.otherDockNorth) Dock(11, 9, -1);
    CUnit* unit = Place("Tank", &red, 11, 10);
    unit->flags |= kUnitGuided | kUnitBusy;
    // The current step is 1, east, into the dock.
    unit->pathSteps = u64(1) | kStepsOnTarget;
    EXPECT_EQ(unit->GetNextStepDirection(11, 10, 0, false), c.result) << c.what;
    EXPECT_EQ(dock->asked, unit) << c.what;
    // The unit is at x = 11 and heading east, so the cell behind it is x = 10.
    EXPECT_EQ(dock->fromX, 10) << c.what << ": asked with the cell behind";
    EXPECT_EQ((unit->flags & kUnitGuided) != 0, c.stillGuided) << c.what;
    // The cell to the north may be reserved just when the step onto it was granted; a refused step
    // must leave no mark.
    EXPECT_EQ(Occupancy(11, 9) == kCellReserved, c.result == 0) << c.what;
    unit->Remove(0, nullptr);
    // Cases share one map, so units, docks, grid entries and walls are all undone here. Otherwise
    // the wall at (11, 9) would still be there when the next case puts a dock on that cell.
    yard.UnregisterAll();
    ClearGrid();
    FillKind({0, 0, kMapCells, kMapCells}, 0);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
  }
}

// The goal is the unit's own cell, so once the dock's answer has ended the guidance, the unit's
// own planning reports arrival at once. Guided and busy are dropped together.
TEST_F(UnitGuidanceTest, ATakenOverUnitPlansForItself) {
  Dock(12, 10, i32(0x80000002u));
  CUnit* unit = Place("Tank", &red, 11, 10);
  unit->SetGoal(11, 10, 0, 0xFF, 0, -1);
  unit->flags |= kUnitGuided | kUnitBusy;
  unit->pathSteps = u64(1) | kStepsOnTarget;
  EXPECT_EQ(unit->GetNextStepDirection(11, 10, 0, false), kStepArrived);
  EXPECT_FALSE(unit->flags & (kUnitGuided | kUnitBusy));
}

TEST_F(UnitGuidanceTest, ALastStepIntoABuildingAsksItForGuidance) {
  TDock* dock = Dock(12, 10, 1);
  CUnit* unit = Place("Tank", &red, 11, 10);
  unit->SetGoal(12, 10, 0, 0xFF, 0, -1);
  unit->SetState(kUnitStateMoving);
  // The route is written by hand: the region of the unit's own cell, the dock's cell as the goal,
  // and one remaining step. That makes the step east the last one, which is the case where the
  // unit turns to the building.
  unit->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(11, 10, 0, 0)));
  unit->routeGoalX = 12;
  unit->routeGoalY = 10;
  // Direction 1 in the low bits and a count of one step above them.
  unit->pathSteps = u64(1) | kStepsOnTarget | 1ull << kStepCountShift;
  EXPECT_EQ(unit->GetNextStepDirection(11, 10, 0, false), 1);
  EXPECT_EQ(dock->asked, unit);
  EXPECT_TRUE(unit->flags & kUnitGuided);
  EXPECT_TRUE(unit->flags & kUnitBusy);
  // Becoming guided also makes the unit busy, and its own cell must show that.
  EXPECT_EQ(Occupancy(11, 10), kCellBusyUnit);
}

}  // namespace
