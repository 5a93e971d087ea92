// The unit script methods on the unit itself: movement orders against a moving or idle unit,
// headings in eighths, stand tests, holding, the armament, the active weapon and its queries,
// the command panel's availability and the events without a script.
#include <gtest/gtest.h>

#include "units/unit_script_cells.h"
#include "unit_script_fixture.h"

namespace {

using namespace testing_support;

class UnitScriptTest : public ScriptUnitTest {};

// What SetGoal makes of an order on a twin of the unit, to compare goal words with.
struct GoalWords {
  u8 x = 0;
  u8 y = 0;
  u16 flags = 0;
  bool operator==(const GoalWords&) const = default;
};
// Leaves out goalAltitude and the route, so two units with equal goal words may still differ in
// those.
GoalWords GoalOf(const CUnit& unit) { return {unit.goalX, unit.goalY, unit.goalFlags}; }

// Each order runs on one unit while its twin gets the SetGoal call the order should amount to.
// Comparing the two keeps the test free of the bit layout of goalFlags.
TEST_F(UnitScriptTest, AMovingUnitTakesTheNewGoalAtOnce) {
  struct Case {
    const char* what;
    const char* record;
    void (CGeneric::*order)(i32, i32, i32);
    // The order is always given level 1. Only the altitude orders on the Copter turn that into 2
    // or 3; the Tank keeps 1 even for MoveToAltitude2.
    i32 expectedLayer;  // as SetGoal receives it
    // The Direct orders pass 0xF1 where the others pass 0xFF, so they differ from plain orders
    // only in bits 1 to 3.
    u8 options;
  };
  const Case cases[] = {
      {"MoveTo", "Tank", &CGeneric::MoveTo, 1, 0xFF},
      {"MoveToDirect", "Tank", &CGeneric::MoveToDirect, 1, 0xF1},
      {"MoveToAltitude2 on the ground", "Tank", &CGeneric::MoveToAltitude2, 1, 0xFF},
      {"MoveToAltitude2 in the air", "Copter", &CGeneric::MoveToAltitude2, 2, 0xFF},
      {"MoveToAltitude3Direct in the air", "Copter", &CGeneric::MoveToAltitude3Direct, 3, 0xF1},
      {"MoveTo in the air", "Copter", &CGeneric::MoveTo, 1, 0xFF},
  };
  for (const Case& c : cases) {
    CUnit* unit = Driven(c.record, 10, 10);
    CUnit* twin = Driven(c.record, 20, 20);
    // Both units start from the same flags, so that a difference in the goal can only come from
    // the order. The busy flag is set so that its clearing can be seen below.
    for (CUnit* u : {unit, twin}) u->flags |= kUnitMoving | kUnitBusy;
    (unit->*c.order)(14, 15, 1);
    twin->SetGoal(14, 15, c.expectedLayer, 255, c.options, -1);
    EXPECT_EQ(GoalOf(*unit), GoalOf(*twin)) << c.what;
    EXPECT_EQ(unit->GetState(), kUnitStateMoving) << c.what;
    EXPECT_EQ(unit->flags & kUnitBusy, 0u) << c.what << ": SetIdle(1) ran";
    // A moving unit is redirected through its goal; nothing is left waiting as a command.
    EXPECT_FALSE(unit->HasCommand()) << c.what;
  }
}

TEST_F(UnitScriptTest, AnIdleUnitGetsThePendingCommandAndAnOutsideCellNothing) {
  // The pending command starts at once: its goal is the cell, the options all set.
  CUnit* unit = Driven("Tank", 10, 10);
  CUnit* twin = Driven("Tank", 20, 20);
  unit->MoveTo(14, 15, 0);
  // Command 2 is what MoveTo gives an idle unit, so the twin receives it directly.
  twin->SetCommandAtCell(2, 14, 15, 0);
  EXPECT_EQ(GoalOf(*unit), GoalOf(*twin));
  EXPECT_EQ(unit->goalX, 14);
  EXPECT_EQ(unit->GetState(), kUnitStateMoving);
  CUnit* again = Driven("Tank", 22, 22);
  // The first command aims at (3, 3), so a goalY of 5 can only come from the second order.
  again->SetCommandAtCellWithArg(2, 3, 3, 0, 7);
  again->MoveToDirect(4, 5, 0);
  EXPECT_EQ(again->goalY, 5) << "the new command replaces the old";

  CUnit* other = Place("Tank", &home, 12, 12);
  // With the moving flag set, an accepted order would change the goal at once, so the unchanged
  // goal words show that these were refused.
  other->flags |= kUnitMoving;
  const GoalWords before = GoalOf(*other);
  // The x values are 64 and 200, past the east edge of this fixture's level, and -1, past the west
  // edge. The order after the loop has a valid cell but level 2.
  for (i32 x : {64, 200, -1}) other->MoveTo(x, 5, 0);
  other->MoveTo(5, 5, 2);
  EXPECT_EQ(GoalOf(*other), before);
  EXPECT_FALSE(other->HasCommand());

  CUnit* stranger = Place("Tank", &red, 14, 14);  // red plays in no world
  stranger->MoveTo(5, 5, 0);
  EXPECT_FALSE(stranger->HasCommand());
}

TEST_F(UnitScriptTest, TurningLandingAndLettingTheCrewOut) {
  CUnit* turner = Driven("Tank", 10, 10);
  CUnit* twin = Driven("Tank", 10, 12);
  for (CUnit* u : {turner, twin}) u->flags |= kUnitMoving | kUnitBusy;
  turner->TurnToFacing(64);
  // The three -1 values stand where a cell and layer would go, since a turn has only a heading, 64
  // for east. Only goalFlags is compared.
  twin->SetGoal(-1, -1, -1, 64, 0xFF, -1);
  EXPECT_EQ(turner->goalFlags, twin->goalFlags);
  EXPECT_EQ(turner->GetState(), kUnitStateTurning);
  // Unlike the movement orders, turning leaves the busy flag alone.
  EXPECT_NE(turner->flags & kUnitBusy, 0u) << "no SetIdle";

  CUnit* lander = Driven("Tank", 12, 10);
  lander->flags |= kUnitMoving;
  // The lander is under way, so a landing that went through would show up as a new goal.
  lander->SetState(kUnitStateMoving);
  const GoalWords before = GoalOf(*lander);
  lander->Land();
  EXPECT_EQ(GoalOf(*lander), before) << "a ground unit has nowhere to land";
  EXPECT_FALSE(lander->HasCommand());

  CUnit* deployed = Place("Howitzer", &home, 14, 10);
  deployed->SetState(kUnitStateDeployed);
  // With nobody aboard the call must stop before it stores its argument or changes the state;
  // crewExitArgument would otherwise hold the 1.
  deployed->LetCrewOut(1);
  EXPECT_EQ(deployed->GetState(), kUnitStateDeployed) << "no crew to let out";
  EXPECT_EQ(deployed->crewExitArgument, 0u);
  EXPECT_FALSE(deployed->HasCommand());
}

TEST_F(UnitScriptTest, DeployingFollowsTheRecordAndTheState) {
  CUnit* howitzer = Place("Howitzer", &home, 10, 10);
  CUnit* tank = Place("Tank", &home, 12, 10);
  // The Howitzer's record carries kUnitRecordCanDeploy. That alone is not enough: the unit must
  // also be in state 0, which is why the answer drops to 0 once it is deployed.
  EXPECT_EQ(howitzer->CanDeploy(), 1);
  EXPECT_EQ(tank->CanDeploy(), 0);
  howitzer->Deploy();
  EXPECT_EQ(howitzer->IsDeployed(), 1);
  EXPECT_EQ(howitzer->CanDeploy(), 0) << "state 2 is not 0";
  howitzer->Undeploy();
  EXPECT_EQ(howitzer->IsDeployed(), 0);
  EXPECT_EQ(howitzer->GetState(), kStateIdle);
}

TEST_F(UnitScriptTest, HeadingsRoundToEighthsFromFifteen) {
  // A circle is 256 units and an eighth 32. A remainder of 15 or more goes up: 46 is 32 + 14 and
  // stays at 32, 47 is 32 + 15 and becomes 64. At the top the result wraps: 238 is 224 + 14 and
  // stays at 224, while 240 passes it and becomes 0, not 256.
  const std::pair<i32, i32> cases[] = {{0, 0},    {14, 0},   {15, 32},  {31, 32},
                                       {46, 32},  {47, 64},  {250, 0},  {240, 0},
                                       {238, 224}, {255, 0}};
  for (auto [raw, rounded] : cases) EXPECT_EQ(RoundToEighths(raw), rounded) << raw;

  CUnit* unit = Place("Tank", &home, 10, 10);
  unit->position.y = 10 << 8;  // the corner row of the cells east of it
  // Headings run clockwise from the direction of falling y: 0 is up the map, 64 east, 128 down and
  // 192 west.
  EXPECT_EQ(unit->GetHeadingToCell(20, 10, 0), 64);
  EXPECT_EQ(unit->GetHeadingToCell(3, 10, 0), 192);
  EXPECT_EQ(unit->GetHeadingToCell(10, 2, 0), 0);
  // The failure answer 0 is also a valid heading, as the check above it shows, so a caller cannot
  // tell the two apart.
  EXPECT_EQ(unit->GetHeadingToCell(200, 10, 0), 0) << "outside the world";
  EXPECT_EQ(unit->GetHeadingToObject(nullptr), 0);
}

TEST_F(UnitScriptTest, StandTestsByOccupancyAndMovementClass) {
  CUnit* tank = Place("Tank", &home, 10, 10);
  Place("Tank", &home, 11, 10);
  CUnit* boat = Place("Boat", &home, 20, 20);
  // The ground class sits in the low four bits of a cell word; the rest of the word, occupancy
  // included, has to be kept.
  auto setGround = [](i32 x, i32 y, u32 kind) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = (word & ~15u) | kind;
  };
  setGround(30, 30, 8);
  setGround(31, 30, 3);
  EXPECT_EQ(tank->CanStandOnCell(11, 10, 0), 0) << "held by another unit";
  // The unit's own mark does not count as an obstacle. What remains is ground class 0, which gives
  // 1 << 0.
  EXPECT_EQ(tank->CanStandOnCell(10, 10, 0), 1) << "its own cell: the ground test";
  // The answer is the bit of the ground class, not a plain 1: class 3 gives 8 for the tank and
  // class 8 gives 0x100 for the boat. Each gets 0 on the other's ground, so callers should test
  // for non-zero.
  EXPECT_EQ(tank->CanStandOnCell(31, 30, 0), 1 << 3);
  EXPECT_EQ(tank->CanStandOnCell(30, 30, 0), 0);
  EXPECT_EQ(boat->CanStandOnCell(30, 30, 0), 0x100);
  EXPECT_EQ(boat->CanStandOnCell(31, 30, 0), 0);
  for (auto [x, y, level] : {std::tuple{256, 0, 0}, {0, -1, 0}, {0, 0, 2}, {0, 0, -1}}) {
    EXPECT_EQ(tank->CanStandOnCell(x, y, level), 0) << x << " " << y << " " << level;
  }
}

// SetAvailable(0) holds the unit and marks its cell busy; a non-zero value releases it. The cell
// goes back to idle only if the unit is not busy for another reason.
TEST_F(UnitScriptTest, HoldingMarksTheCellUnlessBusy) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  ASSERT_EQ(Occupancy(10, 10), kCellIdleUnit);
  unit->SetAvailable(0);
  EXPECT_EQ(Occupancy(10, 10), kCellBusyUnit);
  EXPECT_EQ(unit->IsAvailable(), 0);
  unit->SetAvailable(1);
  EXPECT_EQ(Occupancy(10, 10), kCellIdleUnit);
  EXPECT_EQ(unit->IsAvailable(), 1);

  unit->SetAvailable(0);
  unit->flags |= kUnitBusy;
  // The 3 counts as true, so the held flag goes, but kUnitBusy still keeps the cell's mark.
  unit->SetAvailable(3);
  EXPECT_EQ(Occupancy(10, 10), kCellBusyUnit) << "a busy unit stays marked";
  EXPECT_EQ(unit->flags & kUnitHeld, 0u);
}

TEST_F(UnitScriptTest, SearchesWithoutAResultLeaveTheOwnCell) {
  CUnit* unit = Place("Tank", &home, 17, 9);
  // Stale values are planted in the shared cell, so the getters can answer 17 and 9 only if the
  // failed search overwrote them with the unit's own cell.
  gDockPointCell = {1, 2, 1};
  EXPECT_EQ(unit->FindSupplyDockPoint(), 0);
  EXPECT_EQ(unit->GetDockPointX(), 17);
  EXPECT_EQ(unit->GetDockPointY(), 9);
  EXPECT_EQ(unit->GetDockPointLevel(), 0);
  // This search returns the x of the point itself, so finding nothing gives 17, whereas the dock
  // and assembly searches return 0.
  EXPECT_EQ(unit->FindSupplyBuildingPoint(), 17);
  EXPECT_EQ(unit->GetSupplyPointY(), 9);
  EXPECT_EQ(unit->FindAssemblyPoint(), 0);
  EXPECT_EQ(unit->GetAssemblyPointX(), 17);
  EXPECT_EQ(unit->GetAssemblyPointY(), 9);
  // The cells outlive the unit that searched; the reset clears them for the next user.
  ResetUnitScriptCells();
  EXPECT_EQ(gDockPointCell.x, 0);
}

TEST_F(UnitScriptTest, ASupplyBuildingCountsWhileItHoldsSupplies) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  // The depot is made straight from its record, not through the fixture's Place, so the test
  // places it, marks its cell and takes it down itself.
  auto* depot = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &home, 1));
  ASSERT_NE(depot, nullptr);
  depot->PlaceAtCell(20, 20, 0, 0, 1);
  depot->MarkCells(kCellStructure, 20, 20, 0, -1);
  EXPECT_EQ(unit->IsSupplyBuildingAt(20, 20, 0), 0) << "an empty store";
  depot->depotValue = 5;
  EXPECT_EQ(unit->IsSupplyBuildingAt(20, 20, 0), 1);
  // Only the marked cell (20, 20) counts; the neighbour to the east does not.
  EXPECT_EQ(unit->IsSupplyBuildingAt(21, 20, 0), 0);
  EXPECT_EQ(unit->IsOnSupplyBuilding(), 0);
  depot->Uninitialize();
  depot->Release();
}

TEST_F(UnitScriptTest, ArmamentLevelsKeepEachMaximum) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  Arm(unit, 0, 0x030201);
  // Three levels are packed one to a byte, lowest first: 0x030201 reads as 1, 2 and 3.
  EXPECT_EQ(unit->GetArmamentLevels(), 1 + 2 * 256 + 3 * 65536);
  Arm(unit, 1, 0x010504);
  // The maximum is taken byte by byte, so the result 4, 5, 3 belongs to neither weapon alone.
  EXPECT_EQ(unit->GetArmamentLevels(), 4 + 5 * 256 + 3 * 65536);
  Arm(unit, 2, 0);
  EXPECT_EQ(unit->GetArmamentLevels(), 4 + 5 * 256 + 3 * 65536) << "0 is skipped";
  // Unmanning slot 1 brings back 1, 2, 3: the levels are worked out from the manned slots at each
  // call and no earlier maximum is kept.
  unit->crewFlags &= ~(kCrewFirstWeaponManned << 1);
  EXPECT_EQ(unit->GetArmamentLevels(), 1 + 2 * 256 + 3 * 65536) << "an unmanned slot counts not";
}

// A choice names a slot by twice its number: 0 is slot 0, 2 is slot 1, 6 is slot 3. -1 means no
// choice, and -2 and below name crew seats.
TEST_F(UnitScriptTest, TheActiveWeaponPrefersTheLongerRange) {
  struct Case {
    const char* what;
    i8 choiceA, rangeA, choiceB, rangeB;
    i32 expectedSlot;  // -1: none
  };
  // The longer range decides before the slot is looked at. In the fifth row A wins with 9 over 3
  // but points to the empty slot 3, and the answer is null even though B has a weapon.
  const Case cases[] = {
      {"ranges 5 and 7 take B", 0, 5, 2, 7, 1},
      {"equal ranges take A", 0, 6, 2, 6, 0},
      {"A alone", 2, 6, -1, -1, 1},
      {"B alone", -1, -1, 0, 3, 0},
      {"A in an empty slot", 6, 9, 0, 3, -1},
      {"none", -1, -1, -1, -1, -1},
  };
  CUnit* unit = Place("Tank", &home, 10, 10);
  TWeapon* weapons[2] = {Arm(unit, 0), Arm(unit, 1)};
  for (const Case& c : cases) {
    unit->weaponChoiceA = c.choiceA, unit->rangeA = c.rangeA;
    unit->weaponChoiceB = c.choiceB, unit->rangeB = c.rangeB;
    CGeneric* expected = c.expectedSlot < 0 ? nullptr : weapons[c.expectedSlot];
    EXPECT_EQ(unit->GetActiveWeapon(), expected) << c.what;
  }

  CUnit* crewed = Place("Tank", &home, 12, 10);
  crewed->weaponChoiceA = -2;  // crew seat 0
  EXPECT_EQ(crewed->GetActiveWeapon(), nullptr) << "an empty seat designates nothing";
  EXPECT_EQ(crewed->GetWeaponKind(), 0);
  EXPECT_EQ(crewed->GetWeaponRange(), 0);
}

TEST_F(UnitScriptTest, AbilityQueriesAnswerTheirBits) {
  struct Case {
    u16 abilitiesA, abilitiesB;
    // The answers are raw bits, not 0 or 1. Ability 0x80 gives 1 when weapon A has it and 0x80
    // when only B does; ability 0x2 gives 2. A weapon with 0x1 uses ammunition unless 0x1000 is
    // set as well, as in the 0x1001 row.
    i32 ground, air, usesAmmo;
  };
  const Case cases[] = {
      {0x80, 0, 1, 0, 0},      {0, 0x80, 0x80, 0, 0},    {0x2, 0x80, 0x80, 2, 0},
      {0x1, 0, 0, 0, 1},       {0x1001, 0, 0, 0, 0},     {0, 0x1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    CUnit* unit = Place("Tank", &home, 10, 10);
    Arm(unit, 0, 0, c.abilitiesA);
    Arm(unit, 1, 0, c.abilitiesB);
    // A has the longer range and is the active weapon, yet rows where only B has the ability still
    // answer. These queries look at both choices.
    unit->weaponChoiceA = 0, unit->rangeA = 5;
    unit->weaponChoiceB = 2, unit->rangeB = 3;
    EXPECT_EQ(unit->CanAttackGround(), c.ground) << c.abilitiesA << " " << c.abilitiesB;
    EXPECT_EQ(unit->CanAttackAir(), c.air) << c.abilitiesA << " " << c.abilitiesB;
    EXPECT_EQ(unit->UsesAmmo(), c.usesAmmo) << c.abilitiesA << " " << c.abilitiesB;
    EXPECT_EQ(unit->GetWeaponCount(), 2);
    // The next round places its unit on the same cell, so this one has to leave it first.
    unit->Remove(1, nullptr);
  }
  CUnit* bare = Place("Tank", &home, 12, 10);
  EXPECT_EQ(bare->CanAttackGround(), 0);
  EXPECT_EQ(bare->CanAttackAir(), 0);
  EXPECT_EQ(bare->GetFirepowerA(), 0);
}

TEST_F(UnitScriptTest, AimDirectionsNeedAWeaponForCellsButNotForObjects) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  CUnit* east = Place("Tank", &blue, 20, 10);
  EXPECT_EQ(unit->GetAimDirectionToCell(20, 10, 0), 0) << "no active weapon";
  // Without a weapon the object query falls back on the direction between the two units, while the
  // cell query above gives 0.
  EXPECT_EQ(unit->GetAimDirectionToObject(east), 64) << "the plain direction";
  EXPECT_EQ(unit->GetAimDirectionToObject(nullptr), 0);
  Arm(unit, 0);
  unit->weaponChoiceA = 0, unit->rangeA = 5;
  EXPECT_EQ(unit->GetAimDirectionToCell(20, 10, 0), 64);
  EXPECT_EQ(unit->GetAimDirectionToCell(10, 20, 0), 128);
  EXPECT_EQ(unit->GetAimDirectionToCell(10, 200, 0), 0) << "outside the world";
  EXPECT_EQ(unit->IsActiveWeaponReversed(), 0);
}

TEST_F(UnitScriptTest, HoldFireIsACrewFlag) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  // Any non-zero value sets the one flag, and GetHoldFire returns that flag in place, 0x400000 and
  // not 1.
  unit->SetHoldFire(7);
  EXPECT_EQ(unit->crewFlags & 0x400000, 0x400000u);
  EXPECT_EQ(unit->GetHoldFire(), 0x400000);
  unit->SetHoldFire(0);
  EXPECT_EQ(unit->GetHoldFire(), 0);
}

TEST_F(UnitScriptTest, CommandAvailability) {
  CUnit* tank = Place("Tank", &home, 10, 10);
  CUnit* howitzer = Place("Howitzer", &home, 12, 10);
  struct Case {
    CUnit* unit;
    i32 command;
    i32 available;
  };
  // Command 24 answers with the record's deploy flag itself, 0x10 for the Howitzer. A command
  // without a condition of its own, such as 99, is available.
  const Case cases[] = {
      {tank, 5, 1},      {tank, 24, 0},  {howitzer, 24, 0x10}, {tank, 23, 0},
      {tank, 26, 0},     {tank, 27, 0},  {tank, 10, 0},        {tank, 22, 0},
      {tank, 55, 0},     {tank, 56, 0},  {tank, 99, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.unit->IsCommandAvailable(c.command), c.available) << c.command;
  // No weapon is mounted here: commands 10, 22, 55 and 56 ask only whether a weapon choice is set,
  // not whether its slot is filled.
  tank->weaponChoiceB = 0;
  for (i32 command : {10, 22, 55, 56}) EXPECT_EQ(tank->IsCommandAvailable(command), 1) << command;
}

TEST_F(UnitScriptTest, NotificationsWithoutAScriptAnswerZero) {
  CUnit* unit = Place("Tank", &home, 10, 10);
  EXPECT_EQ(unit->NotifyScript0(), 0);
  EXPECT_EQ(unit->NotifyAmmoHalf(nullptr), 0);
  EXPECT_EQ(unit->NotifyAmmoLow(nullptr), 0);
  // For this event 0 means that the target is accepted, so a unit without a script takes the
  // targets proposed to it.
  EXPECT_EQ(unit->ProposeTarget(nullptr, unit), 0);
  EXPECT_EQ(unit->NotifyTargetDropped(nullptr, 2), 0);
  EXPECT_EQ(unit->RequestWait(5), 0);
  EXPECT_EQ(unit->NotifyCaptured(1), 0);
  EXPECT_EQ(unit->NotifyScript7(), 0);
  EXPECT_EQ(unit->AnswerScriptEvent10(), 0);
}

TEST_F(UnitScriptTest, OtherObjectsAnswerTheRootDefaults) {
  CGeneric plain;
  // Cell coordinates are the position divided by 256, and the level is the height divided by 8192,
  // so 1 << 13 is level 1.
  plain.position = {5 << 8, 7 << 8, 1 << 13};
  EXPECT_EQ(plain.GetLocationX(), 5);
  EXPECT_EQ(plain.GetLocationY(), 7);
  EXPECT_EQ(plain.GetLocationLevel(), 1);
  // An object that cannot move gives its own location as its destination.
  EXPECT_EQ(plain.GetDestinationX(), 5);
  EXPECT_EQ(plain.GetDestinationLevel(), 1);
  EXPECT_EQ(plain.CanStandOnCell(1, 1, 0), 0);
  EXPECT_EQ(plain.GetSquadObject(), nullptr);
  plain.MoveTo(1, 1, 0);
  EXPECT_EQ(plain.GetLocationX(), 5);
}

}  // namespace
