// Squads in the way of vehicles: sent aside from the cells ahead, crushed under the body, and
// spreading out of a crowded cell.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/path_regions.h"
#include "objects/cell_occupancy.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "units/step_queue.h"
#include "corridor_layout.h"
#include "squad_fixture.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;

class SquadsInWayTest : public UnitTest {
 protected:
  SquadsInWayTest() {
    classes.Add<TUnitSquad>(kClassHumanSquad);
    LoadRecords(kClassOwnedObject, {UnitRecordOf("Tank", kGroundMovement), SquadRecord()});
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
  }
  // The path sectors are shared state and would otherwise reach the next test.
  ~SquadsInWayTest() override { ClearPathSectors(); }

  CUnit* Vehicle(i32 x, i32 y, u8 facing) {
    CUnit* unit = Make("Tank", &red);
    EXPECT_EQ(unit->PlaceAtCellEx(x, y, 0, facing, 1, 1, 1, 0), 1);
    return unit;
  }
  // A squad standing on the cell, which it shares with whoever comes.
  TUnitSquad* Squad(RecordingOwner* owner, i32 x, i32 y, u8 facing) {
    auto* squad = static_cast<TUnitSquad*>(Make("Squad", owner));
    EXPECT_EQ(squad->PlaceAtCellEx(x, y, 0, facing, 1, 1, 1, 0), 1);
    // Clearing the occupancy kind that placement may have set lets a vehicle be placed on the same
    // cell. From then on the squad shows in the counter as one standing squad.
    SetOccupancyKind(x, y, 0, 0);
    MarkSquads(x, y, 0x100);
    return squad;
  }
  // Overwrites the counter on layer 0 instead of adding to it. The tests use the high byte for
  // standing squads and the low byte for passing ones: 0x200 is two standing, 0x001 one passing.
  static void MarkSquads(i32 x, i32 y, u16 counter) {
    cellMaps.squadPresence[0][CellIndex(x, y)] = counter;
  }
  // Units leave first, so that whatever their removal writes into the maps is wiped with the rest.
  void Reset() {
    for (CUnit* unit : made) unit->Remove(0, nullptr);
    ClearGrid();
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
  }
};

TEST_F(SquadsInWayTest, SquadsAheadStepAsideUpToThreeCells) {
  struct Case {
    const char* what;
    RecordingOwner* owner;
    u8 facing;
    bool moving;
    bool vehicleOnGoal;
    i32 crowdedSideCells;  // squads already on the first n cells to the north
    i32 goalY;             // 10: left where it is
  };
  // The vehicle at (10, 10) heads east along row 10 and the squad stands at (12, 10). The squad's
  // facing picks the side: north tries rows 9, 8 and 7, south starts at row 11. A walking squad at
  // 80 is 16 past east towards south and so goes to 11, while one walking at 0 is already leaving
  // the path and keeps its goal. The third cell is taken even when it is crowded.
  const Case cases[] = {
      {"enemy, first side cell free", &blue, 0, false, false, 0, 9},
      {"enemy, first side cell taken", &blue, 0, false, false, 1, 8},
      {"every side cell taken: the third", &blue, 0, false, false, 3, 7},
      {"faces south: the southern side", &blue, 128, false, false, 0, 11},
      {"walking along the path, nearer south", &blue, 80, true, false, 0, 11},
      {"walking across the path", &blue, 0, true, false, 0, 10},
      {"own squad walking", &red, 64, true, false, 0, 10},
      {"allied squad standing", &redAlly, 0, false, false, 0, 9},
      {"friend while the vehicle stands on its goal", &redAlly, 0, false, true, 0, 10},
      {"enemy while the vehicle stands on its goal", &blue, 0, false, true, 0, 9},
  };
  for (const Case& c : cases) {
    CUnit* vehicle = Vehicle(10, 10, 64);
    // Without this call the vehicle keeps the goal that placement gave it, which is the case of
    // standing on its goal.
    if (!c.vehicleOnGoal) vehicle->SetGoal(20, 10, 0, 0xFF, 0, -1);
    TUnitSquad* squad = Squad(c.owner, 12, 10, c.facing);
    // The squad's goal is its own cell, so a different goalY afterwards can only mean that it was
    // sent aside.
    squad->SetGoal(12, 10, 0, 0xFF, 0, -1);
    if (c.moving) squad->flags |= kUnitMoving;
    for (i32 i = 1; i <= c.crowdedSideCells; ++i) MarkSquads(12, 10 - i, 0x100);
    vehicle->ClearSquadsFromPath(1);
    EXPECT_EQ(squad->goalX, 12) << c.what;
    EXPECT_EQ(squad->goalY, c.goalY) << c.what;
    // A squad sent aside gets exactly one push and enters the moving state; one left alone gets
    // neither.
    EXPECT_EQ(squad->pushes, c.goalY != 10 ? 1 : 0) << c.what;
    EXPECT_EQ(squad->GetState() == kUnitStateMoving, c.goalY != 10) << c.what;
    Reset();
  }
}

// A standing enemy squad this close would otherwise be sent aside, as the cases above show. State
// 45 alone exempts it, and its goal and push count stay as they were.
TEST_F(SquadsInWayTest, ASquadInStateFortyFiveIsNotSentAside) {
  CUnit* vehicle = Vehicle(10, 10, 64);
  vehicle->SetGoal(20, 10, 0, 0xFF, 0, -1);
  TUnitSquad* squad = Squad(&blue, 11, 10, 0);
  squad->SetGoal(11, 10, 0, 0xFF, 0, -1);
  squad->SetState(45);
  vehicle->ClearSquadsFromPath(1);
  EXPECT_EQ(squad->goalY, 10);
  EXPECT_EQ(squad->pushes, 0);
}

TEST_F(SquadsInWayTest, TheBodyCrushesOnlyOtherPlayersHumansWithinItsWidth) {
  struct Case {
    const char* what;
    RecordingOwner* owner;
    i16 dx;
    bool dies;
  };
  // The vehicle faces north, so dx is the distance from its axis, and 128 still counts as under
  // the body. Allies are crushed like enemies; only the vehicle owner's own humans are spared.
  const Case cases[] = {
      {"enemy 128 beside the axis", &blue, 128, true},
      {"enemy 129 beside the axis", &blue, 129, false},
      {"enemy on the other side", &blue, -128, true},
      {"ally", &redAlly, 0, true},
      {"own", &red, 0, false},
  };
  for (const Case& c : cases) {
    CUnit* vehicle = Vehicle(10, 10, 0);
    TUnitSquad* squad = Squad(c.owner, 10, 10, 0);
    TMember* member = AddMember(squad, 0, c.dx, 0);
    // Lies on the axis but 200 units ahead of the centre, so it shows that the body's length is
    // limited as well as its width.
    TMember* bystander = AddMember(squad, 1, 0, -200);
    // All cases share the red owner, whose list would otherwise still hold the kills of earlier
    // ones.
    red.killed.clear();
    vehicle->CrushSquadsUnderneath();
    EXPECT_EQ(!member->IsAlive(), c.dies) << c.what;
    EXPECT_TRUE(bystander->IsAlive()) << c.what << ": beyond the body";
    // The vehicle's owner is told of one kill, coded with the number of the victim's owner. An
    // empty list shows that the bystander was not counted either.
    EXPECT_EQ(red.killed, c.dies ? std::vector<i32>{i32(c.owner->iffNumber) * 100 + 1} : std::vector<i32>{})
        << c.what;
    Reset();
  }
}

// AddMember sets kFlagActive. The vehicle faces east, so 40 to either side is within its width;
// both seats die in one call and the flag must fall with the last of them.
TEST_F(SquadsInWayTest, TheLastMemberCrushedLeavesTheSquadUnmanned) {
  CUnit* vehicle = Vehicle(10, 10, 64);
  TUnitSquad* squad = Squad(&blue, 10, 10, 0);
  AddMember(squad, 0, 0, 40);
  AddMember(squad, 3, 0, -40);
  vehicle->CrushSquadsUnderneath();
  EXPECT_FALSE(squad->flags & kFlagActive);
}

TEST_F(SquadsInWayTest, CrushingAFriendOfTheMarkedPlayerClearsTheMarkAndTheLastDeathDestroys) {
  CUnit* vehicle = Vehicle(10, 10, 64);
  constexpr i32 kMarked = 9;
  // Blue counts player 9 as a friend. The vehicle's mark names that player, so crushing one of
  // blue's humans clears it to -1.
  blue.friendMask = u16(blue.GetPlayerBit() | (1u << kMarked));
  vehicle->capturedFrom = kMarked;
  TUnitSquad* squad = Squad(&blue, 10, 10, 0);
  AddMember(squad, 0, 0, 40);
  // The last death destroys the squad, so this reference keeps the object readable for the checks
  // that follow.
  CRefPtr<CGeneric> held(squad);
  vehicle->CrushSquadsUnderneath();
  EXPECT_EQ(vehicle->capturedFrom, -1);
  EXPECT_FALSE(squad->flags & kFlagActive);
  EXPECT_EQ(blue.removedBy, std::vector<i32>{i32(red.iffNumber)}) << "the vehicle's owner is the killer";

  vehicle->capturedFrom = 3;
  TUnitSquad* stranger = Squad(&blue, 10, 10, 0);
  AddMember(stranger, 0, 0, 40);
  vehicle->CrushSquadsUnderneath();
  EXPECT_EQ(vehicle->capturedFrom, 3) << "a mark of no friend of the victim stays";
}

TEST_F(SquadsInWayTest, ASpreadingSquadPrefersCellsWithoutSquads) {
  struct Case {
    const char* what;
    // Rectangles exclude their right and lower edges: {9, 9, 12, 12} covers x and y from 9 to 11,
    // the eight neighbours and the squad's own cell.
    std::vector<std::pair<CCellRect, u16>> counters;
    bool found;
    i32 x, y;
  };
  // The squad faces north at (10, 10): straight north is the cheapest step, north-west
  // the next.
  const Case cases[] = {
      {"north is free", {}, true, 10, 9},
      {"only standing squads next to it", {{{9, 9, 12, 12}, 0x100}}, true, 10, 9},
      {"squads pass north", {{{10, 9, 11, 10}, 0x001}}, true, 9, 9},
      {"standing squads north: a squad-free cell beats it", {{{10, 9, 11, 10}, 0x100}}, true, 9, 9},
      {"every neighbour has passing squads: two cells out", {{{9, 9, 12, 12}, 0x001}}, true, 10, 8},
      {"squads two cells out too", {{{8, 8, 13, 13}, 0x001}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    TUnitSquad* squad = Squad(&blue, 10, 10, 0);
    for (const auto& [rect, counter] : c.counters)
      for (i32 y = rect.y0; y < rect.y1; ++y)
        for (i32 x = rect.x0; x < rect.x1; ++x)
          if (x != 10 || y != 10) MarkSquads(x, y, counter);
    i32 x = 10, y = 10, layer = 0;
    // The nearer ring is settled first: a neighbour with standing squads is taken although cells
    // two out are empty. Within a ring a cell without squads wins, and a cell with passing squads
    // is not taken. Two rings full of passing squads leave nothing, so the search ends there.
    EXPECT_EQ(squad->FindSpreadCell(&x, &y, &layer), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(x, c.x) << c.what;
      EXPECT_EQ(y, c.y) << c.what;
    }
    Reset();
  }
}

// In the corner only three neighbours are on the map, and all have passing squads. The search must
// go two cells out without accepting a negative coordinate, which the last check confirms.
TEST_F(SquadsInWayTest, ASpreadCellNeverLiesOffTheMap) {
  TUnitSquad* squad = Squad(&blue, 0, 0, 0);
  MarkSquads(1, 0, 0x001);
  MarkSquads(0, 1, 0x001);
  MarkSquads(1, 1, 0x001);
  i32 x = 0, y = 0, layer = 0;
  ASSERT_TRUE(squad->FindSpreadCell(&x, &y, &layer));
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_TRUE(x >= 2 || y >= 2);
}

}  // namespace

namespace {

TEST_F(SquadsInWayTest, AVehicleAsksFriendlySquadsToStepAside) {
  CUnit* vehicle = Vehicle(10, 10, 64);
  TUnitSquad* squad = Squad(&red, 11, 10, 0);
  squad->SetGoal(11, 10, 0, 0xFF, 0, -1);
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, 11, 10, 0, squads);
  ASSERT_EQ(squads.GetSize(), 1);
  const u64 steps = u64(1) | 1ull << kStepCountShift;
  // A negative answer means that the vehicle does not step now, while the squad has taken the push
  // and is already stepping away.
  EXPECT_LT(vehicle->RequestMakeWayFromSquads(11, 10, 0, squads, 1, 1, steps), 0);
  EXPECT_TRUE(squad->flags & kUnitSquadPush);
  EXPECT_TRUE(squad->flags & kUnitStepping);
  EXPECT_EQ(squad->pushes, 1);
  EXPECT_EQ(vehicle->waitDirs, 0xF1);
}

// The vehicle on (11, 9) stands in the squad's way. The squad answers 20 and changes nothing: it
// neither starts a step nor reacts to a push.
TEST_F(SquadsInWayTest, ASquadThatWouldHaveToPushAnswersTwenty) {
  TUnitSquad* squad = Squad(&red, 11, 10, 0);
  Vehicle(11, 9, 0);
  squad->waitDirs = 0;
  EXPECT_EQ(squad->ExecuteMakeWay(kUnitSquadPush, 5, 1), 20);
  EXPECT_FALSE(squad->flags & kUnitStepping);
  EXPECT_EQ(squad->pushes, 0);
}

TEST_F(SquadsInWayTest, ABlockedSquadInACrowdedCellTakesASpreadCell) {
  CUnit* vehicle = Vehicle(11, 10, 0);
  TUnitSquad* squad = Squad(&red, 10, 10, 64);
  // Two squads stand beside the vehicle there, more than the cell's mark accounts for.
  MarkSquads(11, 10, 0x200);
  squad->SetGoal(14, 10, 0, 0xFF, 0, -1);
  // The 0 comes together with a new goal and is no step to the north, although direction 0 has the
  // same value. The corridor test below checks that the caller keeps the two apart.
  EXPECT_EQ(squad->RequestMakeWay(11, 10, 0, 1, 1, u64(1) | 1ull << kStepCountShift), 0);
  EXPECT_NE(squad->goalX, 14) << "a spread cell next to the blocked one";
  EXPECT_LE(std::abs(squad->goalX - 11), 1);
  EXPECT_LE(std::abs(squad->goalY - 10), 1);
  (void)vehicle;
}

}  // namespace

namespace {

// A corridor along row 10 with a pocket at (11, 9): nothing can go round (11, 10).
class SquadCorridorTest : public SquadsInWayTest {
 protected:
  // Runs after the base constructor has opened the whole map, so the corridor replaces the open
  // ground.
  SquadCorridorTest() { LayCorridorWithPocket(level, kMapCells); }
};

TEST_F(SquadCorridorTest, ASquadGivenASpreadGoalWaitsInsteadOfSteppingNorth) {
  CUnit* vehicle = Vehicle(11, 10, 0);
  MarkSquads(11, 10, 0x200);
  TUnitSquad* squad = Squad(&red, 10, 10, 64);
  squad->SetGoal(14, 10, 0, 0xFF, 0, -1);
  squad->SetState(kUnitStateMoving);
  // Taking a spread goal must end in -1, wait. Passing on a 0 would send the squad north, off the
  // corridor.
  EXPECT_EQ(squad->GetNextStepDirection(10, 10, 0, false), -1) << "not direction 0";
  // A free cell next to the blocked one; straight on is the cheapest for the squad facing east.
  EXPECT_EQ(squad->goalX, 12);
  EXPECT_EQ(squad->goalY, 10);
  EXPECT_FALSE(squad->flags & kUnitStepping);
  (void)vehicle;
}

// Runs the same meeting twice. An ordinary squad is pushed and starts to step, and the vehicle
// gets a negative answer other than -1; a squad in state 45 is left alone and the vehicle gets -1.
TEST_F(SquadCorridorTest, ASquadInStateFortyFiveIsNotPushedAndTheVehicleWaits) {
  for (const bool holding : {false, true}) {
    CUnit* vehicle = Vehicle(10, 10, 64);
    vehicle->SetGoal(14, 10, 0, 0xFF, 0xFF, -1);
    vehicle->SetState(kUnitStateMoving);
    TUnitSquad* squad = Squad(&red, 11, 10, 0);
    squad->SetGoal(11, 10, 0, 0xFF, 0, -1);
    if (holding) squad->SetState(45);
    const i32 r = vehicle->GetNextStepDirection(10, 10, 0, false);
    EXPECT_EQ(r == -1, holding) << holding << " answered " << r;
    EXPECT_LT(r, 0) << "the vehicle never drives into its own squad";
    EXPECT_EQ(squad->pushes, holding ? 0 : 1) << holding;
    EXPECT_EQ((squad->flags & kUnitSquadPush) != 0, !holding);
    EXPECT_EQ((squad->flags & kUnitStepping) != 0, !holding);
    Reset();
    // Reset has opened every step again, so the corridor must be laid anew for the second pass.
    LayCorridorWithPocket(level, kMapCells);
  }
}

}  // namespace
