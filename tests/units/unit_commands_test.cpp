// Unit commands 2-15, the stop rule, owner and crew changes, self-destruction and recycling.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Gives commands to units and compares the resulting state, goal flags, cell marks and the calls
// logged by the recording owners. Most tests place a drivable unit with Driven, set the flags or
// state the rule depends on, then make one call. The Depot record supplies a building for the
// landing, supply and delivery tests; those tests release it themselves, while the fixture
// releases the units.
class UnitCommandTest : public UnitTest {
 protected:
  UnitCommandTest() {
    ParRecord depot = VehicleRecord("Depot", kClassUnit);
    depot.fields[kValueClassId] = Num(kClassBuilding);
    depot.fields[kValueBuildingKind] = Num(kBuildingKindSupply);
    LoadUnitRecords({depot});
    classes.Add<CBuilding>(kClassBuilding);
  }
  // Sets the driving bit without seating a crew, so such a unit obeys commands but still counts as
  // unmanned in the test for clearing the exit.
  CUnit* Driven(const char* record, i32 x, i32 y) {
    CUnit* unit = Place(record, &red, x, y);
    unit->crewFlags |= kCrewCanDrive;
    return unit;
  }
};

TEST_F(UnitCommandTest, CommandsSetGoalOptionsAndState) {
  struct Case {
    u16 command;
    bool flying;
    u16 goalFlags;  // after the command, from placement's 0xFF0C (ground) or 0xFF0F
    i32 state;
    bool idle;      // SetIdle(1) ran: busy cleared
  };
  // goalFlags: bits 0-1 altitude mode (flying) or layer bits (ground), 4-7 facing, options in
  // bits 2, 3, 8, 9, bit 11 no countdown (the old countdown bits stay), 12-15 the countdown.
  const Case cases[] = {
      {2, false, 0xFFFC, 3, true},  {3, false, 0xFEF0, 3, true},  {4, false, 0xFF8C, 3, true},
      {4, true, 0xFF8D, 3, true},   {5, true, 0xFE81, 3, true},   {6, true, 0xFFFE, 3, true},
      {7, true, 0xFEF2, 3, true},   {8, true, 0xFFFF, 3, true},   {9, true, 0xFEF3, 3, true},
      {10, false, 0x57FC, 3, true}, {10, true, 0x57FE, 3, true},  {11, false, 0xFF8C, 4, false},
      {13, true, 0xFFFD, 3, true},  {13, false, 0xFF0C, 3, false},
  };

  for (const Case& c : cases) {
    CUnit* unit = Driven(c.flying ? "Copter" : "Tank", 10, 10);
    // Busy is set beforehand so that its absence afterwards shows that SetIdle(1) ran.
    unit->flags |= kUnitBusy;
    unit->SetCommandAtCellWithArg(c.command, 14, 15, 0, c.command == 10 ? 5 : 0x80);
    EXPECT_EQ(unit->GetState(), c.state) << c.command << " " << c.flying;
    EXPECT_EQ(unit->goalFlags, c.goalFlags) << c.command << " " << c.flying;
    EXPECT_EQ((unit->flags & kUnitBusy) == 0, c.idle) << c.command << " " << c.flying;
    EXPECT_FALSE(unit->HasCommand()) << "the command was taken";
    unit->Remove(1, nullptr);
  }
}

// The turning state is entered at once although the unit is still marked as moving, and the busy
// flag has to outlast the command.
TEST_F(UnitCommandTest, TurningAMovingUnitSkipsSetIdle) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->flags |= kUnitMoving | kUnitBusy;
  unit->SetState(kUnitStateMoving);
  unit->SetCommandWithArg(11, 0x40);
  EXPECT_EQ(unit->GetState(), kUnitStateTurning);
  EXPECT_TRUE(unit->flags & kUnitBusy);
}

// The same command is given twice from the same cell. Without a building the unit ends up idle;
// with a supply building placed and marked there it heads for supply and gets an altitude goal.
TEST_F(UnitCommandTest, LandingNeedsASupplyBuildingDockingInTheCell) {
  CUnit* copter = Driven("Copter", 20, 20);
  copter->SetCommand(14);
  EXPECT_EQ(copter->GetState(), kStateIdle) << "no building under it";

  CBuilding* depot = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &red, 1));
  ASSERT_NE(depot, nullptr);
  depot->PlaceAtCell(20, 20, 0, 0, 1);
  // The structure mark is written explicitly after placement, so the cell word shows the building
  // before the command looks for it.
  depot->MarkCells(kCellStructure, 20, 20, 0, -1);
  copter->SetCommand(14);
  EXPECT_EQ(copter->GetState(), kUnitStateToSupply);
  EXPECT_TRUE(copter->flags & kUnitAltitudeGoal);
  depot->Uninitialize();
  depot->Release();
}

// The state changes with or without a crew, but the argument 7 is stored just when the seats are
// defined and a crew is present.
TEST_F(UnitCommandTest, ClearingTheExitNeedsACrew) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->SetCommandWithArg(15, 7);
  EXPECT_EQ(unit->GetState(), kUnitStateClearingExit);
  EXPECT_EQ(unit->crewExitArgument, 0u) << "unmanned";
  unit->crewFlags |= kCrewSeatsDefined | kCrewPresent;
  unit->SetState(kStateIdle);
  unit->SetCommandWithArg(15, 7);
  EXPECT_EQ(unit->crewExitArgument, 7u);
  EXPECT_TRUE(unit->flags & kUnitBusy);
}

TEST_F(UnitCommandTest, StopRuleByState) {
  struct Case {
    i32 state;
    i32 after;
  };
  // States 2, 4, 5 and 7 move on to 0, 3, 6 and 8; the other listed states stay as they are. The
  // stopped flag is expected in each case, even where the state does not change. Deployment is
  // checked for state 2 alone, where stopping must end it.
  const Case cases[] = {{2, 0}, {3, 3}, {4, 3}, {5, 6}, {6, 6}, {7, 8}, {8, 8}, {1, 1}, {12, 12}};
  for (const Case& c : cases) {
    CUnit* unit = Driven("Tank", 10, 10);
    unit->flags |= kUnitDeployed;
    unit->SetState(c.state);
    unit->StopCommand();
    EXPECT_EQ(unit->GetState(), c.after) << c.state;
    EXPECT_TRUE(unit->flags & kFlagCommandStopped);
    if (c.state == 2) {
      EXPECT_FALSE(unit->flags & kUnitDeployed);
    }
    unit->Remove(1, nullptr);
  }
}

// Besides the state, this checks that the old owner sees one removal and the new one a single
// addition, with codes that depend on the reason, and that the unit is listed again afterwards.
TEST_F(UnitCommandTest, OwnerChangesStopOnlyForHostileOwners) {
  struct Case {
    RecordingOwner* to;
    i32 reason;
    bool deployed;
    i32 state;  // from state 4
    i32 removeCode;
    i32 addCode;
  };
  // Reason 0 gives codes 2 and 3, reason 1 gives 3 and 4, and reasons 2 to 4 give 5 and 6. A
  // hostile owner turns state 4 into 3, but the ally leaves it alone, and so do reasons 2 and 3 on
  // a deployed unit.
  const Case cases[] = {
      {&blue, 0, false, 3, 2, 3}, {&blue, 1, false, 3, 3, 4}, {&blue, 4, false, 3, 5, 6},
      {&redAlly, 0, false, 4, 2, 3}, {&blue, 2, true, 4, 5, 6},  {&blue, 3, true, 4, 5, 6},
  };
  for (const Case& c : cases) {
    CUnit* unit = Driven("Tank", 10, 10);
    if (c.deployed) unit->flags |= kUnitDeployed;
    unit->SetState(kUnitStateTurning);
    // Both logs are emptied because placing the unit has logged an addition for red, and the new
    // owner may hold calls from an earlier case.
    red.calls.clear();
    c.to->calls.clear();
    unit->ChangePlayer(c.to, c.reason);
    EXPECT_EQ(unit->GetState(), c.state) << c.reason;
    EXPECT_EQ(red.calls, (std::vector<RecordingOwner::Call>{{'-', c.removeCode}})) << c.reason;
    EXPECT_EQ(c.to->calls, (std::vector<RecordingOwner::Call>{{'+', c.addCode}})) << c.reason;
    EXPECT_TRUE(unit->flags & kUnitListed);
    unit->Remove(1, nullptr);
  }
}

// IsAlive is more than a query: it carries out the pending request.
TEST_F(UnitCommandTest, SelfDestructionCountsForTheOwner) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->flags |= kUnitSelfDestructRequested;
  EXPECT_EQ(unit->IsAlive(), 0);
  EXPECT_EQ(unit->GetHitPoints(), 0);
  EXPECT_EQ(red.destroyed, std::vector<i32>{0});
  // The zero packs two numbers, victim 0 and a count of 0, since no crew was aboard.
  EXPECT_EQ(red.killed, std::vector<i32>{0});
}

// The request is again carried out inside IsAlive. The refund of 40 is the percentage the
// recording owner answers, and the request flag must be gone afterwards.
TEST_F(UnitCommandTest, RecyclingRefundsAndRemoves) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->flags |= kUnitRecycleRequested;
  red.calls.clear();
  EXPECT_EQ(unit->IsAlive(), 0);
  EXPECT_EQ(red.refunds, std::vector<i32>{40});
  EXPECT_EQ(red.calls, (std::vector<RecordingOwner::Call>{{'-', 1}}));
  EXPECT_EQ(Occupancy(10, 10), 0u);
  EXPECT_FALSE(unit->flags & kUnitRecycleRequested);
}

TEST_F(UnitCommandTest, IdleMarksFollowBusyAndHeld) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->SetIdle(0);
  EXPECT_EQ(Occupancy(10, 10), kCellBusyUnit);
  // Held takes precedence over SetIdle(1) for the cell mark, so the cell turns idle once the flag
  // is cleared and SetIdle(1) is called again.
  unit->flags |= kUnitHeld;
  unit->SetIdle(1);
  EXPECT_EQ(Occupancy(10, 10), kCellBusyUnit) << "a held unit stays busy on its cell";
  unit->flags &= ~kUnitHeld;
  unit->SetIdle(1);
  EXPECT_EQ(Occupancy(10, 10), kCellIdleUnit);
}

TEST_F(UnitCommandTest, InterfaceTableEntriesSitOneIndexUp) {
  CUnit* unit = Driven("Tank", 10, 10);
  // One slot more than there are entries, because entry n is written at n + 1: entry 39 lands in
  // slot 40.
  u32 table[kInterfaceEntries + 1] = {};
  unit->FillInterfaceTable(table);
  EXPECT_EQ(table[0], 0u) << "index 0 is not an entry";
  for (i32 entry : {0, 2, 5, 39}) EXPECT_EQ(table[entry + 1], 4u) << entry;
  EXPECT_EQ(table[38 + 1], 5u);
  EXPECT_EQ(table[1 + 1], 0u);
}

}  // namespace

namespace {

using namespace testing_support;

TEST_F(UnitCommandTest, OnASwitchedOffSupplyBuildingTheUnitWaitsInRoundsOfTwenty) {
  CUnit* copter = Driven("Copter", 20, 20);
  CBuilding* depot = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &red, 1));
  ASSERT_NE(depot, nullptr);
  depot->PlaceAtCell(20, 20, 0, 0, 1);
  depot->MarkCells(kCellStructure, 20, 20, 0, -1);
  depot->enabled = 0;
  copter->SetState(kUnitStateOnSupply);
  // Starting at zero makes the first tick open a new round of 20. Twenty more ticks bring it back
  // to 0 with the state unchanged, and the tick after the building is switched on ends the stay.
  copter->enterCountdown = 0;
  EXPECT_EQ(copter->Behave(), 1);
  EXPECT_EQ(copter->enterCountdown, 20);
  for (i32 tick = 0; tick < 20; ++tick) {
    EXPECT_EQ(copter->Behave(), 1);
    EXPECT_EQ(copter->GetState(), kUnitStateOnSupply);
  }
  EXPECT_EQ(copter->enterCountdown, 0);
  depot->enabled = 1;
  EXPECT_EQ(copter->Behave(), 1);
  EXPECT_EQ(copter->GetState(), kStateIdle) << "served";
  depot->Uninitialize();
  depot->Release();
}

}  // namespace

namespace {

using namespace testing_support;

TEST_F(UnitCommandTest, DeployingMarksTheUnitBusyAndUndeployingFreesIt) {
  CUnit* unit = Driven("Tank", 10, 10);
  unit->SetDeployed(1);
  EXPECT_TRUE(unit->flags & kUnitDeployed);
  EXPECT_TRUE(unit->flags & kUnitRefreshState);
  EXPECT_EQ(Occupancy(10, 10), kCellBusyUnit);
  // Crew slot 8 is where the deployment object would sit.
  EXPECT_EQ(unit->GetCrewMember(8), nullptr) << "the record names no deployment object";
  unit->SetDeployed(0);
  EXPECT_FALSE(unit->flags & kUnitDeployed);
  EXPECT_EQ(Occupancy(10, 10), kCellIdleUnit);
}

TEST_F(UnitCommandTest, ADeliveredUnitJoinsTheListWithTheDeliveryCode) {
  CBuilding* depot = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &red, 1));
  ASSERT_NE(depot, nullptr);
  struct Case {
    i32 mode;
    std::vector<RecordingOwner::Call> calls;
  };
  // A nonzero mode is handed on as the code of the list addition, so mode 5 logs '+' with 5. Mode
  // 0 neither logs a call nor sets the listed flag.
  const Case cases[] = {{2, {{'+', 2}}}, {5, {{'+', 5}}}, {0, {}}};
  for (const Case& c : cases) {
    CUnit* unit = Make("Tank", &red);
    red.calls.clear();
    unit->OnDelivered(depot, c.mode);
    EXPECT_EQ(red.calls, c.calls) << c.mode;
    EXPECT_EQ((unit->flags & kUnitListed) != 0, c.mode != 0) << c.mode;
  }
  CUnit* unit = Make("Tank", &red);
  red.calls.clear();
  // The unit is passed as its own deliverer, an object that is not a building, so nothing may be
  // logged.
  unit->OnDelivered(unit, 2);
  EXPECT_TRUE(red.calls.empty()) << "only a building hands units over";
  depot->Uninitialize();
  depot->Release();
}

}  // namespace
