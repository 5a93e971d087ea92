// Ground movement: segment lengths by kind and ground, turns of vehicles, a commanded move to
// its goal with the marks it leaves, the time estimate against the planner it replays, and the
// route's waits for a blocked cell.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/path_regions.h"
#include "gamedata/search_pass.h"
#include "gamedata/step_codes.h"
#include "objects/cell_occupancy.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "units/movement_segments.h"
#include "units/step_queue.h"
#include "corridor_layout.h"
#include "squad_fixture.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;

// Open map with path sectors built over it and one ground vehicle record. Tests place a unit,
// order it somewhere and then either start single segments, ask for the next step or run Behave
// tick by tick.
class UnitMovementTest : public UnitTest {
 protected:
  // The sectors are built last, over ground whose steps are already open; helpers that change the
  // map later keep the same order. Fresh search budgets matter because blocked units draw on them.
  UnitMovementTest() {
    LoadRecords(kClassOwnedObject, {TankRecord()});
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
  }
  // The sectors are not held by the fixture, so they have to be dropped here or the next test
  // would start with them.
  ~UnitMovementTest() override { ClearPathSectors(); }

  static ParRecord TankRecord() {
    ParRecord tank = UnitRecordOf("Tank", kGroundMovement);
    // Access 4 on ground class 0 with the night's doubling: time factor 8.
    tank.fields[kValueTerrainAccess] = Num(4);
    return tank;
  }

  // Facings count 256 to a full turn, clockwise from north: 64 is east, 128 south, 192 west. The
  // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
  CUnit* PlaceFacing(i32 x, i32 y, u8 facing) {
    CUnit* unit = Make("Tank", &red);
    EXPECT_EQ(unit->PlaceAtCellEx(x, y, 0, facing, 1, 1, 1, 0), 1);
    return unit;
  }
  // As the move command sets it: every option, no final facing.
  static void Order(CUnit* unit, i32 x, i32 y) {
    unit->SetGoal(x, y, 0, 0xFF, 0xFF, -1);
    unit->SetState(kUnitStateMoving);
  }
  // Starts a segment without running it. To look at the following one, a test must first drain
  // this one with AdvanceStep.
  static i32 StartSegment(CUnit* unit) {
    i32 keep = 0;
    unit->StartNextMoveSegment(&keep);
    return unit->stepDuration;
  }
  // Scans the whole map, so a mark left on a cell the test did not think of is found too.
  static i32 CountOccupancy(u32 kind) {
    i32 n = 0;
    for (i32 y = 0; y < kMapCells; ++y)
      for (i32 x = 0; x < kMapCells; ++x) n += Occupancy(x, y) == kind;
    return n;
  }
};

// With time factor 8 a straight takes 8 ticks and a diagonal 11, close to 8 times the root of two.
// A unit not yet facing its goal turns first: from 0 towards the north-east the segment ends at
// 32, and from 100 towards the south it ends at 128, a turn of 28 instead of 32.
TEST_F(UnitMovementTest, SegmentLengthsFollowKindAndDirection) {
  struct Case {
    const char* what;
    u8 facing;
    i32 gx, gy;
    i32 ticks;
    u8 endDir;
  };
  const Case cases[] = {
      {"turn an eighth", 0, 11, 9, 3, 32},
      {"straight", 0, 10, 5, 8, 0},
      {"diagonal", 32, 15, 5, 11, 32},
      {"off the eighths turns only the rest", 100, 10, 15, 3, 128},
  };
  for (const Case& c : cases) {
    CUnit* unit = PlaceFacing(10, 10, c.facing);
    // The tick counts in the table hold for this factor alone, so a change of light or access
    // stops the test here and not in a puzzling duration.
    ASSERT_EQ(unit->GetStepTimeFactor(0, 10, 10, 0), 8);
    Order(unit, c.gx, c.gy);
    EXPECT_EQ(StartSegment(unit), c.ticks) << c.what;
    EXPECT_EQ(unit->stepEndDir, c.endDir) << c.what;
    unit->Remove(0, nullptr);
    // Rebuilding the sectors gives the next case the same untouched start as the first.
    ClearPathSectors();
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
  }
}

// A straight segment takes 10 off the cover and stops at zero: 100 becomes 90, and 5 becomes 0,
// where a plain subtraction in a u8 would wrap to 251. A unit already on its goal keeps its cover
// but is still fitted to the ground.
TEST_F(UnitMovementTest, MovingWearsTheWeatherCoverAndEverySegmentFitsToTheGround) {
  struct Case {
    const char* what;
    i32 gx, gy;
    u8 cover;
    u8 left;
  };
  const Case cases[] = {
      {"a straight from deep cover", 10, 5, 100, 90},
      {"a straight from thin cover", 10, 5, 5, 0},
      {"standing on its goal", 10, 10, 100, 100},
  };
  for (const Case& c : cases) {
    CUnit* unit = PlaceFacing(10, 10, 0);
    // The ground is raised after the unit was placed, so a height of 300 can only come from
    // starting the segment.
    for (i32 y = 8; y <= 12; ++y)
      for (i32 x = 8; x <= 12; ++x) cellMaps.altitude[CellIndex(x, y)] = 300;
    unit->coverLevel = c.cover;
    Order(unit, c.gx, c.gy);
    StartSegment(unit);
    EXPECT_EQ(unit->coverLevel, c.left) << c.what;
    EXPECT_EQ(unit->position.z & 0x1FFF, 300) << c.what << ": fitted whatever the segment";
    unit->Remove(0, nullptr);
    // The ground goes back to zero before the next unit is placed, or that unit would stand at 300
    // before its segment starts.
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    ClearPathSectors();
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
  }
}

// The goal lies south-east, at 96, so a unit facing north needs three turns of 32 before it can
// drive.
TEST_F(UnitMovementTest, AVehicleTurnsAnEighthASegment) {
  CUnit* unit = PlaceFacing(10, 10, 0);
  Order(unit, 11, 11);
  std::vector<i32> ends;
  for (i32 i = 0; i < 3; ++i) {
    StartSegment(unit);
    ends.push_back(unit->stepEndDir);
    // Runs the segment to its end, as the next turn starts from the facing this one leaves.
    while (unit->AdvanceStep()) {
    }
  }
  EXPECT_EQ(ends, (std::vector<i32>{32, 64, 96}));
}

// The way to (11, 8) goes north into (10, 9) and then north-east. The first segment is straight,
// up to the edge between the two cells; the second bends within (10, 9), which is where the arc is
// measured.
TEST_F(UnitMovementTest, AnArcOfRadiusTwoTakesTenTicks) {
  CUnit* unit = PlaceFacing(10, 10, 0);
  Order(unit, 11, 8);
  StartSegment(unit);
  ASSERT_EQ(unit->stepCurve, kStraightCurve) << "straight out of the centre";
  while (unit->AdvanceStep()) {
  }
  EXPECT_EQ(StartSegment(unit), 10);
  EXPECT_EQ(unit->stepCurve, 0x62) << "from the south edge to the north-east";
}

TEST_F(UnitMovementTest, ACommandedMoveArrivesAndLeavesOnlyItsStandingMark) {
  CUnit* unit = PlaceFacing(5, 12, 64);
  Order(unit, 15, 12);
  i32 ticks = 0;
  // Both conditions are needed, as either the state or the moving flag may outlast the other. The
  // limit of 1000 ticks turns a unit that never arrives into failed checks instead of an endless
  // loop.
  while (ticks < 1000 && (unit->GetState() == kUnitStateMoving || (unit->flags & kUnitMoving))) {
    unit->Behave();
    ++ticks;
  }
  EXPECT_EQ(unit->GetCellX(), 15);
  EXPECT_EQ(unit->GetCellY(), 12);
  EXPECT_EQ(unit->GetState(), kStateIdle);
  EXPECT_EQ(Occupancy(15, 12), kCellIdleUnit);
  // Reservations made on the way must all be given back. With a single idle mark on the whole map,
  // neither the start cell nor a passed one can still be taken.
  EXPECT_EQ(CountOccupancy(kCellReserved), 0);
  EXPECT_EQ(CountOccupancy(kCellIdleUnit), 1);
  EXPECT_EQ(unit->routeRegions.GetSize(), 0);
  EXPECT_EQ(unit->GetNextStepDirection(15, 12, 0, false), kStepArrived);
}

// Drives a real unit and notes its steps and the tick in which its last segment into a cell centre
// begins. A twin with the same start and facing is then asked to estimate those steps. Ticks count
// from 1, so a segment starting in tick n has n - 1 ticks before it, hence the one extra.
TEST_F(UnitMovementTest, TheEstimateEqualsThePlannedTicksPlusOne) {
  struct Case {
    u8 facing;
    i32 dx, dy;
  };
  const Case cases[] = {{64, 6, 0}, {0, 0, -4}, {0, 3, 0}, {32, 3, -3}, {64, 4, 2}, {128, 2, -2}};
  for (const Case& c : cases) {
    CUnit* unit = PlaceFacing(12, 12, c.facing);
    Order(unit, 12 + c.dx, 12 + c.dy);
    std::vector<i32> steps;
    i32 tick = 0;
    i32 stopTick = 0;
    while (tick < 1000 && stopTick == 0) {
      ++tick;
      const i32 x = unit->GetCellX();
      const i32 y = unit->GetCellY();
      unit->Behave();
      // A change of cell is turned into a direction code, so the list holds the steps really
      // driven and not those first planned.
      if (x != unit->GetCellX() || y != unit->GetCellY())
        steps.push_back(StepDirectionOf(unit->GetCellX() - x, unit->GetCellY() - y));
      // A cell is 256 position units wide, which puts its centre at 128 on both axes.
      const bool intoCentre = (unit->stepEndX & 255) == 128 && (unit->stepEndY & 255) == 128;
      // Countdown equal to duration means the segment started in this very tick. Ending in a
      // centre is not enough by itself; the negative arc delta and the starting anchor below 8
      // must also hold.
      if (unit->stepCountdown == unit->stepDuration && unit->stepArcDelta < 0 && intoCentre &&
          AnchorOf(unit->position.x, unit->position.y) < 8)
        stopTick = tick;
    }
    ASSERT_GT(stopTick, 0);
    // The first unit leaves the map before its twin enters, so the estimate is made with the map
    // clear of it.
    unit->Remove(0, nullptr);
    CUnit* twin = PlaceFacing(12, 12, c.facing);
    EXPECT_EQ(twin->EstimateStepTicks(i32(steps.size()), steps.data()), stopTick)
        << "facing " << i32(c.facing) << " to " << c.dx << "," << c.dy;
    twin->Remove(0, nullptr);
  }
}

// Ten units face north, each with a blue vehicle right in front, and ask for a step in the same
// tick. Five get a search out of the budget; the other five are told to wait.
TEST_F(UnitMovementTest, BlockedUnitsBeyondTheBudgetWaitAndKeepTheirSteps) {
  std::vector<CUnit*> units;
  for (i32 i = 0; i < 10; ++i) {
    CUnit* unit = PlaceFacing(2 + 2 * i, 20, 0);
    Place("Tank", &blue, 2 + 2 * i, 19);
    Order(unit, 2 + 2 * i, 10);
    units.push_back(unit);
  }
  i32 waits = 0;
  for (CUnit* unit : units) {
    // Steps are packed three bits each with the next one lowest, and their number sits at
    // kStepCountShift. Codes 0 to 3 are north, east, south and west; 5, 6 and 7 are north-east,
    // south-east and south-west. This is a single step north, into the blocked cell.
    unit->pathSteps = u64(0) | 1ull << kStepCountShift;
    // A route already under way, so the first search is the blocked one.
    unit->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(unit->GetCellX(), 20, 0, 0)));
    // The route's goal has to match the unit's goal, otherwise the route would count as one to
    // somewhere else and be planned anew.
    unit->routeGoalX = unit->goalX;
    unit->routeGoalY = unit->goalY;
    const i32 r = unit->GetNextStepDirection(unit->GetCellX(), 20, 0, false);
    if (r == -kNoBudgetWait) {
      ++waits;
      EXPECT_EQ(unit->savedPathSteps & 7, 0u);
      EXPECT_EQ(unit->savedPathSteps >> kStepCountShift, 0u);
    }
  }
  EXPECT_EQ(waits, 5);
}

// A negative answer is a wait, and a unit flagged as waiting gets one without planning. A goal
// countdown of 2 lets two plans pass; the third gives the goal up, makes the unit's own cell the
// goal and reports arrival.
TEST_F(UnitMovementTest, WaitsAndGoalCountdown) {
  CUnit* unit = PlaceFacing(8, 8, 0);
  unit->flags |= kUnitWaiting;
  EXPECT_EQ(unit->GetNextStepDirection(8, 8, 0, false), -kWaitingWait);
  unit->flags &= ~kUnitWaiting;
  unit->SetGoal(20, 8, 0, 0xFF, 0, 2);
  for (i32 i = 0; i < 2; ++i) {
    // An empty queue forces a new plan on each call.
    unit->pathSteps = 0;
    unit->GetNextStepDirection(8, 8, 0, false);
    unit->flags &= ~kUnitStepping;
    // Planning reserves the cell ahead although the unit is not moved here. Clearing north,
    // north-east and east of it keeps the first plan's mark out of the way of the second.
    SetOccupancyKind(8, 7, 0, 0);
    SetOccupancyKind(9, 7, 0, 0);
    SetOccupancyKind(9, 8, 0, 0);
    EXPECT_EQ(unit->goalX, 20) << i;
  }
  unit->pathSteps = 0;
  EXPECT_EQ(unit->GetNextStepDirection(8, 8, 0, false), kStepArrived);
  EXPECT_EQ(unit->goalX, 8);
  EXPECT_TRUE(unit->goalFlags & kGoalNoCountdown);
}

}  // namespace

namespace {

// A corridor along row 10 from x 2 to 20 with one side pocket at (11, 9).
class CorridorTest : public UnitMovementTest {
 protected:
  // The base constructor has already opened the whole map, so the corridor is laid over it.
  CorridorTest() { LayCorridorWithPocket(level, kMapCells); }
};

// The mover asks for three steps east through the idle unit. That one was given a goal without
// option 8, so it plans north into the pocket and south again, returning to the goal it keeps.
TEST_F(CorridorTest, AnIdleUnitOnItsGoalStepsAsideAndBack) {
  CUnit* idle = PlaceFacing(11, 10, 64);
  idle->SetGoal(11, 10, 0, 0xFF, 0, -1);
  CUnit* mover = PlaceFacing(10, 10, 64);
  const i32 d = 1;
  const i32 answer = mover->RequestMakeWay(11, 10, 0, d, 3, u64(1) | u64(1) << 3 | u64(1) << 6 | 3ull << kStepCountShift);
  EXPECT_LT(answer, 0);
  EXPECT_TRUE(mover->flags & kUnitWaiting);
  // The low four bits of waitDirs hold the direction in which the unit means to go, 0 being north.
  EXPECT_EQ(idle->waitDirs & 15, 0) << "into the pocket";
  EXPECT_EQ(QueuedStepCount(idle->pathSteps), 2);
  EXPECT_EQ(idle->pathSteps & 63, u64(0 | 2 << 3)) << "aside and back";
  EXPECT_EQ(Occupancy(11, 9), kCellReserved);
}

// With option 8 the goal follows the unit into the pocket at (11, 9). There is nothing to return
// to, so one step is queued and not two.
TEST_F(CorridorTest, OptionEightMovesTheGoalWithTheUnit) {
  CUnit* idle = PlaceFacing(11, 10, 64);
  idle->SetGoal(11, 10, 0, 0xFF, 8, -1);
  CUnit* mover = PlaceFacing(10, 10, 64);
  mover->RequestMakeWay(11, 10, 0, 1, 1, u64(1) | 1ull << kStepCountShift);
  EXPECT_EQ(idle->goalX, 11);
  EXPECT_EQ(idle->goalY, 9);
  EXPECT_EQ(QueuedStepCount(idle->pathSteps), 1);
}

TEST_F(CorridorTest, ABusyOccupantAnswersItsBusyTimePlusOne) {
  CUnit* busy = PlaceFacing(11, 10, 64);
  CUnit* mover = PlaceFacing(10, 10, 64);
  // A nonzero delta with ticks left on the countdown makes the occupant look under way without
  // driving it.
  busy->stepDeltaX = 10;
  busy->stepCountdown = 5;
  // The expected answer is built from the occupant's own estimate, so the test does not depend on
  // the tick count. A zero estimate would mean the setup failed to make it busy.
  const i32 t = busy->EstimateStepTicks(0, nullptr);
  ASSERT_GT(t, 0);
  EXPECT_EQ(mover->RequestMakeWay(11, 10, 0, 1, 1, u64(1) | 1ull << kStepCountShift), -(t + 1));
}

// With the corridor and its pocket full, the request passes from unit to unit without finding
// room. It must still come back with a wait; endless asking would show up as a test that does not
// return.
TEST_F(CorridorTest, ABlockingCycleEnds) {
  // A full corridor: every unit's only way out is through the next one.
  std::vector<CUnit*> units;
  for (i32 x = 2; x <= 20; ++x) units.push_back(PlaceFacing(x, 10, 64));
  CUnit* pocket = PlaceFacing(11, 9, 128);
  (void)pocket;
  const i32 answer = units[0]->RequestMakeWay(3, 10, 0, 1, 1, u64(1) | 1ull << kStepCountShift);
  EXPECT_LT(answer, 0);
}

}  // namespace

namespace {

// Blocks are four cells wide, so going from x 3 to x 4 changes the block from (0, 2) to (1, 2).
// The player's count must move along with the unit, while the old block keeps its mask bit because
// another unit is still in it.
TEST_F(UnitMovementTest, CrossingIntoAnotherBlockMovesTheEntryAndTheCounts) {
  CUnit* mover = PlaceFacing(3, 10, 64);
  CUnit* stayer = PlaceFacing(2, 10, 64);
  (void)stayer;
  const i32 oldBlock = BlockIndex(0, 2);
  const i32 newBlock = BlockIndex(1, 2);
  const i32 n = red.iffNumber;
  ASSERT_EQ(cellMaps.blockPlayerCounters[oldBlock][n], 2);
  Order(mover, 6, 10);
  for (i32 t = 0; t < 200 && mover->GetCellX() < 4; ++t) mover->Behave();
  // A few more ticks leave room for the block change to follow the change of cell; the two need
  // not fall in the same tick.
  for (i32 t = 0; t < 3; ++t) mover->Behave();
  EXPECT_EQ(cellMaps.blockPlayerCounters[oldBlock][n], 1);
  EXPECT_EQ(cellMaps.blockPlayerCounters[newBlock][n], 1);
  EXPECT_TRUE(cellMaps.blockPlayerMask[oldBlock] & (1u << n)) << "the stayer still counts";
  EXPECT_TRUE(cellMaps.blockPlayerMask[newBlock] & (1u << n));
  EXPECT_EQ(ListSize(0, 2), 1);
  EXPECT_EQ(ListSize(1, 2), 1);
}

// Units asked during a search are stamped with its pass number. When the numbers start over, an
// old stamp could equal a new pass and make a unit look already asked, so all stamps are wiped.
TEST_F(UnitMovementTest, TheSearchPassWrapClearsEveryStamp) {
  CUnit* unit = PlaceFacing(8, 8, 0);
  CUnit* other = PlaceFacing(12, 8, 0);
  CUnit* bystander = PlaceFacing(20, 20, 0);
  ResetSearchPass();
  bool wrapped = false;
  for (i32 i = 0; i < 0x7FFF; ++i) NextSearchPass(&wrapped);
  ASSERT_FALSE(wrapped);
  // The bystander takes no part in the request. Its stamp dropping to zero shows that the wipe
  // reaches beyond the units concerned.
  bystander->makeWayStamp = other->makeWayStamp = CurrentSearchPass();
  unit->RequestMakeWay(12, 8, 0, 1, 1, u64(1) | 1ull << kStepCountShift);
  EXPECT_EQ(unit->makeWayStamp, 2) << "a fresh pass after the wrap";
  EXPECT_EQ(bystander->makeWayStamp, 0);
}

}  // namespace

namespace {

// The released unit is under way with a flier possibly waiting over the cell behind it. If the
// flier is there, the unit yields and the flier is sent on; if it is elsewhere, the unit gets a
// plain wait and the flier stays as it was. The released flag is used up either way.
TEST_F(UnitMovementTest, AReleasedUnitHandsTheCellBehindToTheFlierWaitingOverIt) {
  LoadRecords(kClassOwnedObject, {TankRecord(), UnitRecordOf("Copter", kFlyingMovement)});
  std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
  for (const bool flierThere : {true, false}) {
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    CUnit* unit = PlaceFacing(10, 10, 64);
    CUnit* flier = Make("Copter", &red);
    ASSERT_EQ(flier->PlaceAtCellEx(flierThere ? 9 : 5, 10, 0, 0, 1, 1, 1, 0), 1);
    flier->airLevels = 1;
    flier->flags = (flier->flags | kUnitWaiting) & ~(kUnitLanded | kUnitLiftingOff);
    // The flier is left at rest with a very long countdown, so a countdown of 1 afterwards can
    // only mean that it was woken.
    flier->stepDeltaX = flier->stepDeltaY = flier->stepDeltaZ = 0;
    flier->stepDeltaDir = flier->stepArcDelta = 0;
    flier->stepDeltaPose = 0;
    flier->stepCountdown = 0x7FFF;
    cellMaps.flier[CellIndex(flier->GetCellX(), 10)] = 1;
    // Under way east, so the cell behind is (9, 10); the flier over it waits for it.
    unit->flags |= kUnitReleased;
    unit->waitDirs = u8(8 << 4 | 15);
    unit->pathSteps = u64(1) | u64(1) << 3 | 2ull << kStepCountShift;
    const i32 r = unit->GetNextStepDirection(10, 10, 0, true);
    EXPECT_FALSE(unit->flags & kUnitReleased) << flierThere;
    if (flierThere) {
      EXPECT_EQ(r, kStepNone) << "it has yielded";
      EXPECT_TRUE(unit->flags & kUnitYielded);
      EXPECT_EQ(QueuedStepCount(unit->pathSteps), 1) << "the step under way is taken off";
      EXPECT_EQ(flier->stepCountdown, 1) << "woken";
      EXPECT_EQ(flier->flags & (kUnitStepping | kUnitReleased | kUnitWaiting), kUnitStepping | kUnitReleased);
    } else {
      EXPECT_EQ(r, -20) << "nobody to hand over to";
      EXPECT_FALSE(unit->flags & kUnitYielded);
      EXPECT_TRUE(flier->flags & kUnitWaiting);
    }
    for (CUnit* placed : made) placed->Remove(0, nullptr);
    ClearGrid();
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
  }
}

// The unit wants to go south-east while the crosser goes from (11, 10) south-west to (10, 11), so
// both would pass over the same corner. A detour or a wait is accepted, just not step 6.
TEST_F(UnitMovementTest, ADiagonalCrossingIsSearchedAroundAndTheMarkUndone) {
  CUnit* unit = PlaceFacing(10, 10, 96);
  CUnit* crosser = PlaceFacing(11, 10, 160);
  crosser->flags |= kUnitMoving | kUnitStepping;
  crosser->pathSteps = 7;
  SetOccupancyKind(11, 10, 0, kCellReserved);
  SetOccupancyKind(10, 11, 0, kCellReserved);
  Order(unit, 14, 14);
  unit->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(10, 10, 0, 0)));
  unit->routeGoalX = 14;
  unit->routeGoalY = 14;
  unit->pathSteps = u64(6) | kStepsOnTarget | 1ull << kStepCountShift;
  const i32 r = unit->GetNextStepDirection(10, 10, 0, false);
  EXPECT_NE(r, 6) << "not into the crossing";
  EXPECT_EQ(Occupancy(11, 11), 0u) << "the search's mark is gone";
}

}  // namespace

namespace {

// The squad class is registered before its record is loaded, and the vehicle's record is loaded
// again because the list replaces the base fixture's.
class SquadsAheadTest : public UnitMovementTest {
 protected:
  SquadsAheadTest() {
    classes.Add<TUnitSquad>(kClassHumanSquad);
    LoadRecords(kClassOwnedObject, {TankRecord(), SquadRecord()});
  }
  // A squad standing on the cell, which it shares with whoever comes.
  void PlaceSquad(RecordingOwner* owner, i32 x, i32 y) {
    CUnit* squad = Make("Squad", owner);
    ASSERT_EQ(squad->PlaceAtCellEx(x, y, 0, 0, 1, 1, 1, 0), 1);
    // Placing the squad marks the cell as taken. That mark is removed and the presence map set by
    // hand, so the vehicle meets the squad through squadPresence alone.
    SetOccupancyKind(x, y, 0, 0);
    cellMaps.squadPresence[0][CellIndex(x, y)] = 1;
  }
  // The squads' owner as the red vehicle sees it.
  struct Side {
    const char* what;
    RecordingOwner* owner;
    bool enemy;
  };
  // Built on request because it holds pointers to the fixture's own owners.
  std::vector<Side> Sides() {
    return {{"enemy", &blue, true}, {"own", &red, false}, {"allied", &redAlly, false}};
  }
  // Removes every unit and leaves the map open and empty again.
  void ClearMap() {
    for (CUnit* unit : made) unit->Remove(0, nullptr);
    ClearGrid();
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    ClearPathSectors();
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
  }
  // Gives the vehicle a route already under way and one queued step, so the answer concerns the
  // cell ahead and not a new route. An answer of 1 means it takes the step east.
  i32 StepEast(CUnit* unit) {
    Order(unit, 14, 10);
    unit->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(10, 10, 0, 0)));
    unit->routeGoalX = 14;
    unit->routeGoalY = 10;
    unit->pathSteps = u64(1) | 1ull << kStepCountShift;
    return unit->GetNextStepDirection(10, 10, 0, false);
  }
};

TEST_F(SquadsAheadTest, AVehicleEntersEnemySquadsButNeverFriendlyOnes) {
  for (const Side& c : Sides()) {
    PlaceSquad(c.owner, 11, 10);
    CUnit* vehicle = PlaceFacing(10, 10, 64);
    const i32 r = StepEast(vehicle);
    EXPECT_EQ(r == 1, c.enemy) << c.what << " answered " << r;
    EXPECT_EQ(Occupancy(11, 10) == kCellReserved, c.enemy) << c.what;
    ClearMap();
  }
}

// The two squads swap the cells beside the vehicle's diagonal, one stepping north-east (5) and the
// other south-west (7). Enemy squads do not stop step 6; own and allied ones make the vehicle
// wait.
TEST_F(SquadsAheadTest, AVehicleNeverCutsACornerAcrossFriendlySquadsCrossingIt) {
  for (const Side& c : Sides()) {
    // South-east from (10, 10): the squad south steps north-east, the one east south-west.
    for (const i32 crossing : {0, 1}) {
      const i32 x = crossing == 0 ? 10 : 11;
      const i32 y = crossing == 0 ? 11 : 10;
      PlaceSquad(c.owner, x, y);
      CUnit* squad = made.back();
      squad->flags |= kUnitMoving | kUnitStepping;
      squad->pathSteps = crossing == 0 ? 5 : 7;
    }
    CUnit* vehicle = PlaceFacing(10, 10, 96);
    Order(vehicle, 14, 14);
    vehicle->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(10, 10, 0, 0)));
    vehicle->routeGoalX = 14;
    vehicle->routeGoalY = 14;
    vehicle->pathSteps = u64(6) | 1ull << kStepCountShift;
    const i32 r = vehicle->GetNextStepDirection(10, 10, 0, false);
    EXPECT_EQ(r == 6, c.enemy) << c.what << " answered " << r;
    EXPECT_EQ(Occupancy(11, 11) == kCellReserved, c.enemy) << c.what;
    if (!c.enemy) {
      EXPECT_LT(r, 0) << c.what << ": it waits, it does not drive round them";
    }
    ClearMap();
  }
}

}  // namespace

namespace {

TEST_F(CorridorTest, HeadOnUnitsPassByThePocketAndBothArrive) {
  // The outcome must not depend on which unit acts first in a tick, so both orders are played.
  for (const bool eastFirst : {true, false}) {
    CUnit* east = PlaceFacing(5, 10, 64);
    CUnit* west = PlaceFacing(17, 10, 192);
    Order(east, 17, 10);
    Order(west, 5, 10);
    CUnit* first = eastFirst ? east : west;
    CUnit* second = eastFirst ? west : east;
    auto underWay = [](CUnit* u) {
      return u->GetState() == kUnitStateMoving || (u->flags & kUnitMoving);
    };
    for (i32 tick = 0; tick < 2000 && (underWay(east) || underWay(west)); ++tick) {
      // Both units draw on the same search budgets, which therefore advance once a tick before
      // either acts.
      movementBudgets->AdvanceMovementBudgets();
      first->Behave();
      second->Behave();
    }
    EXPECT_EQ(east->GetCellX(), 17) << eastFirst;
    EXPECT_EQ(west->GetCellX(), 5) << eastFirst;
    EXPECT_EQ(east->GetCellY(), 10) << eastFirst;
    EXPECT_EQ(west->GetCellY(), 10) << eastFirst;
    EXPECT_EQ(CountOccupancy(kCellReserved), 0) << eastFirst;
    EXPECT_EQ(CountOccupancy(kCellIdleUnit), 2) << eastFirst;
    east->Remove(0, nullptr);
    west->Remove(0, nullptr);
  }
}

}  // namespace

namespace {

// The occupant of (11, 10) may go on along the requester's path to (12, 10) or push the unit
// at (11, 9) up to (11, 8); every other cell is wall.
class AheadOrAsideTest : public UnitMovementTest {
 protected:
  AheadOrAsideTest() { LayOut(); }
  // Also called between cases, since clearing the grid takes the walls away as well.
  void LayOut() {
    FillKind({0, 0, kMapCells, kMapCells}, kWallKind);
    // The right and bottom edges of a rectangle are exclusive: these open (10, 10) to (12, 10) and
    // the two cells (11, 8) and (11, 9).
    for (CCellRect open : {CCellRect{10, 10, 13, 11}, CCellRect{11, 8, 12, 10}}) FillKind(open, 0);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    ClearPathSectors();
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
  }
};

// Going ahead wins when three times its cost is below the cost aside. Three times 9 is 27: against
// 15 + 9 = 24 the occupant goes aside, against 15 + 21 = 36 it goes on. The unit aside costs more
// in the second case because it faces south and has to turn round.
TEST_F(AheadOrAsideTest, GoingOnAlongThePathWinsOnlyUnderAThirdOfTheWayAside) {
  struct Case {
    const char* what;
    u8 sideFacing;  // of the unit aside, which turns before it can leave
    i32 chosen;
  };
  // Ahead costs 9; aside costs 15 for the occupant plus 9 or 21 for the unit it pushes.
  const Case cases[] = {{"aside 24, ahead not under a third", 0, 0},
                        {"aside 36, ahead under a third", 128, 1}};
  for (const Case& c : cases) {
    CUnit* occupant = PlaceFacing(11, 10, 64);
    CUnit* aside = PlaceFacing(11, 9, c.sideFacing);
    CUnit* requester = PlaceFacing(10, 10, 64);
    const u64 steps = u64(1) | u64(1) << 3 | 2ull << kStepCountShift;
    EXPECT_LT(requester->RequestMakeWay(11, 10, 0, 1, 2, steps), 0) << c.what;
    EXPECT_EQ(occupant->waitDirs & 15, c.chosen) << c.what;
    for (CUnit* unit : {occupant, aside, requester}) unit->Remove(0, nullptr);
    ClearGrid();
    LayOut();
  }
}

}  // namespace

namespace {

// Four path sectors in a row, so a route across holds four regions.
class RouteReuseTest : public UnitMovementTest {
 protected:
  // The base fixture's sectors belong to another map size, so they are dropped before the level
  // becomes 64 by 16.
  RouteReuseTest() {
    ClearPathSectors();
    level.SetRectangle(0, 0, 64, 16);
    OpenSteps({0, 0, 64, 16}, true);
    UpdatePathSectors(level, {0, 0, 64, 16}, 0);
  }
  // Plans the next step without taking it.
  static void Plan(CUnit* unit) {
    unit->GetNextStepDirection(unit->GetCellX(), unit->GetCellY(), 0, false);
    // Takes back the reservation and the stepping flag, so the unit stays where it is and a second
    // plan starts from the same cell.
    if (unit->flags & kUnitStepping) {
      const i32 d = unit->StepDirection();
      SetOccupancyKind(unit->GetCellX() + kDirDx[d], unit->GetCellY() + kDirDy[d], 0, 0);
      unit->flags &= ~kUnitStepping;
    }
  }
};

// routeGoalX tells the outcomes apart. A kept route still names its old end, 60, though the unit
// now wants 58; a new route names the new goal, 20.
TEST_F(RouteReuseTest, AGoalMovedAlongTheRouteKeepsItWhileFourRegionsRemain) {
  struct Case {
    const char* what;
    i32 newGoalX;
    bool kept;
  };
  const Case cases[] = {{"within the last region", 58, true},
                        {"back into the second region: too few left", 20, false}};
  for (const Case& c : cases) {
    CUnit* unit = PlaceFacing(2, 8, 64);
    Order(unit, 60, 8);
    Plan(unit);
    const i32 regions = unit->routeRegions.GetSize();
    ASSERT_GE(regions, 4) << c.what;
    unit->SetGoal(c.newGoalX, 8, 0, 0xFF, 0xFF, -1);
    Plan(unit);
    EXPECT_EQ(unit->routeGoalX, c.kept ? 60 : c.newGoalX) << c.what;
    // The number of regions is compared for a kept route alone, as a new one may well have fewer.
    EXPECT_TRUE(!c.kept || unit->routeRegions.GetSize() == regions) << c.what;
    unit->Remove(0, nullptr);
  }
}

}  // namespace
