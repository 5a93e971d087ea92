// The unit's altitude and step-time queries, the answers it gives the object model, and the
// start-up data every new game begins from.
#include <gtest/gtest.h>

#include "objects/object_services.h"
#include "units/movement_budgets.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Adds a ground and a flying record with equal access, 3 on ground classes 0 and 1 and none on
// class 2, so differences in step time come from the kind of movement and the conditions. "Tank"
// and "Copter" remain available.
class UnitQueryTest : public UnitTest {
 protected:
  UnitQueryTest() {
    ParRecord tank = UnitRecordOf("Slow", kGroundMovement);
    ParRecord copter = UnitRecordOf("Heli", kFlyingMovement);
    for (ParRecord* record : {&tank, &copter}) {
      record->fields[kValueTerrainAccess + 0] = Num(3);
      record->fields[kValueTerrainAccess + 1] = Num(3);
      record->fields[kValueTerrainAccess + 2] = Num(0);
    }
    LoadUnitRecords({tank, copter});
  }
  // The clock is shared between tests, and the step-time test moves it.
  ~UnitQueryTest() override { FakeTick() = 0; }
};

// The two halves of airLevels are each one above a flight level, so 0x63 means levels 2 and 5. The
// unit holds those and one more on either side, 1 to 6, and the order of the halves makes no
// difference to the range. Counting from 0 to 8 covers both ends.
TEST_F(UnitQueryTest, OccupiesAltitudeOverTheHeldLevels) {
  CUnit* copter = Make("Copter", &red);
  copter->airLevels = 0x63;  // climbing from level 2 to level 5
  for (i32 level = 0; level <= 8; ++level)
    EXPECT_EQ(copter->OccupiesAltitude(level), level >= 1 && level <= 6 ? 1 : 0) << level;
  copter->airLevels = 0x36;  // descending
  EXPECT_EQ(copter->OccupiesAltitude(1), 1);
  EXPECT_EQ(copter->OccupiesAltitude(7), 0);
  copter->airLevels = 4;  // one level held: everything below it
  EXPECT_EQ(copter->OccupiesAltitude(3), 1);
  EXPECT_EQ(copter->OccupiesAltitude(4), 0);
  CUnit* tank = Make("Tank", &red);
  tank->airLevels = 0x63;
  EXPECT_EQ(tank->OccupiesAltitude(3), 0) << "ground units hold no airspace";

  // The copter still has airLevels 4 here: class 3 passes, class 5 does not, and a unit holding a
  // level has not landed.
  EXPECT_TRUE(unitQueries->PassesFlightClass(*copter, 3));
  EXPECT_FALSE(unitQueries->PassesFlightClass(*copter, 5));
  EXPECT_FALSE(unitQueries->HasLanded(*copter));
}

// Landed means an aircraft with no air level that is not moving; changing one of these at a time
// turns the answer to 0. IsFlying also gives 1 for the aircraft on the ground, so it must not be
// read as being airborne.
TEST_F(UnitQueryTest, IsLandedOnlyForAnAircraftOnTheGround) {
  CUnit* copter = Make("Copter", &red);
  EXPECT_EQ(copter->IsLanded(), 1);
  EXPECT_EQ(copter->IsFlying(), 1) << "the root's slot answers the same";
  copter->flags |= kUnitMoving;
  EXPECT_EQ(copter->IsLanded(), 0);
  copter->flags &= ~kUnitMoving;
  copter->airLevels = 2;
  EXPECT_EQ(copter->IsLanded(), 0);
  EXPECT_EQ(Make("Tank", &red)->IsLanded(), 0);
}

// The conditions add to the access value and do not multiply each other. From 3, night, dense
// weather and layer 1 add 3 apiece, and strong wind adds 6 for a flier, so the last case is 3 + 3
// + 3 + 6 = 15. Without access the factor is 0. A set control byte cancels the night's share.
TEST_F(UnitQueryTest, StepTimeFactorByLightWeatherAndWind) {
  constexpr u32 kDay = 100u << 6;
  constexpr u32 kNight = 10u << 6;
  struct Case {
    const char* name;
    const char* record;
    u32 tick;
    i32 groundClass;
    i32 layer;
    u8 control;
    bool dense;
    i32 wind;
    i32 factor;
  };
  const Case cases[] = {
      {"day", "Slow", kDay, 0, 0, 0, false, 0, 3},
      {"night", "Slow", kNight, 0, 0, 0, false, 0, 6},
      {"control byte", "Slow", kNight, 0, 0, 1, false, 0, 3},
      {"layer 1", "Slow", kDay, 0, 1, 0, false, 0, 6},
      {"no access", "Slow", kDay, 2, 0, 0, false, 0, 0},
      {"dense by day", "Slow", kDay, 0, 0, 0, true, 0, 6},
      {"dense by night", "Slow", kNight, 0, 0, 0, true, 0, 9},
      {"dense, class 1", "Slow", kNight, 1, 0, 0, true, 0, 6},
      {"wind 12 flying", "Heli", kDay, 0, 0, 0, false, 12, 9},
      {"wind 11 flying", "Heli", kDay, 0, 0, 0, false, 11, 3},
      {"wind 12 ground", "Slow", kDay, 0, 0, 0, false, 12, 3},
      {"dense, wind, night", "Heli", kNight, 0, 0, 0, true, 12, 15},
  };
  level.Rain(12, 12, 2, 0, 1000, 0, 50);
  for (const Case& c : cases) {
    CUnit* unit = Make(c.record, &red);
    FakeTick() = c.tick;
    unit->controlFlag = c.control;
    // The two values lie on either side of the limit: 204 counts as dense, 203 does not. Cover is
    // kept per block of four by four cells, so cell (12, 12) reads block (3, 3).
    cellMaps.cover[BlockIndex(3, 3)] = c.dense ? 204 : 203;
    level.wind[5] = c.wind;
    EXPECT_EQ(unit->GetStepTimeFactor(c.groundClass, 12, 12, c.layer), c.factor) << c.name;
  }
  cellMaps.cover[BlockIndex(3, 3)] = 0;
}

// The first reset gives a known start and the second is the one tested. It must clear the totals
// and also the 20 single counts, which stay in place as zeros; a leftover count would disagree
// with its total.
TEST_F(UnitQueryTest, ANewGameStartsWithEmptyBudgets) {
  movementBudgets->ResetForGame();
  for (i32 i = 0; i < 5; ++i) EXPECT_TRUE(gSearchBudgetA.TryCharge());
  EXPECT_TRUE(gSearchBudgetB.TryCharge());
  gScriptPosition = CMapPos{3, 4, 5};
  movementBudgets->ResetForGame();
  EXPECT_EQ(gSearchBudgetA.total, 0);
  EXPECT_EQ(gSearchBudgetB.total, 0);
  EXPECT_EQ(gSearchBudgetA.counts.GetSize(), 20);
  for (i32 count : gSearchBudgetA.counts) EXPECT_EQ(count, 0);
  EXPECT_EQ(gScriptPosition.x, 0);
  EXPECT_EQ(gScriptPosition.z, 0);
  EXPECT_TRUE(gSearchBudgetB.TryCharge());
}

// A stepping unit claims the cell its queued step leads to as well as its own, but not the one
// behind it.
TEST_F(UnitQueryTest, AUnitClaimsItsCellAndTheOneItStepsInto) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  unit->flags |= kUnitStepping;
  unit->pathSteps = 1;  // east
  EXPECT_TRUE(unitQueries->ClaimsCell(*unit, 10, 10, 0));
  EXPECT_TRUE(unitQueries->ClaimsCell(*unit, 11, 10, 0));
  EXPECT_FALSE(unitQueries->ClaimsCell(*unit, 9, 10, 0));
  unit->bank = -5;
  EXPECT_EQ(unitQueries->LeanRoll(*unit), 0) << "standing still";
  // The lean shows once the unit has a movement delta; until then its stored bank is left out.
  unit->stepDeltaX = 256;
  EXPECT_EQ(unitQueries->LeanRoll(*unit), -5);
}

}  // namespace

namespace {

using namespace testing_support;

class UnitGoalTest : public UnitTest {
 protected:
  UnitGoalTest() { LoadUnitRecords(); }
};

// A coordinate of -1 keeps the unit's cell as the goal. Facing 0xA7 is cut to 0xA0, as four bits
// are stored. A countdown of 5 gives 0x5000 in the top bits, and with bit 11 cleared the word
// reads 0x57AC; without a countdown these bits are all set.
TEST_F(UnitGoalTest, SetGoalKeepsTheCellAndPacksItsAttributes) {
  cellMaps.cellWords[CellIndex(10, 10)] |= kCellLayer1Floor;
  struct Case {
    const char* record;
    i32 layer;      // where the unit stands
    i32 countdown;
    u16 goalFlags;  // from placement's flags
  };
  const Case cases[] = {
      {"Copter", 0, -1, 0xFFAD},  // altitude mode 1, facing 0xA0, options 4 and 8
      {"Tank", 1, -1, 0xFFAF},    // its own layer 1 kept
      {"Tank", 0, 5, 0x57AC},     // the countdown in bits 12-15, bit 11 cleared
  };
  for (const Case& c : cases) {
    CUnit* unit = Place(c.record, &red, 10, 10, c.layer);
    // A countdown of 0 marks the unit as resting, which lets the test see that SetGoal starts it.
    unit->stepCountdown = 0;
    unit->SetGoal(-1, -1, 1, 0xA7, 0xFF, c.countdown);
    EXPECT_EQ(unit->goalX, 10) << c.record;
    EXPECT_EQ(unit->goalY, 10) << c.record;
    EXPECT_EQ(unit->goalFlags, c.goalFlags) << c.record << " " << c.layer;
    EXPECT_EQ(unit->stepCountdown, 1) << "a resting unit starts from the new goal at once";
    unit->Remove(1, nullptr);
  }
}

// While it turns on the spot the unit has not left its cell, so the step can still be called off
// and the reservation freed. Once it is driving, the goal becomes the cell ahead, and the step's
// direction becomes the facing.
TEST_F(UnitGoalTest, ATurningStepperStopsOnItsOwnCellAndGivesUpTheCellAhead) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  unit->flags |= kUnitStepping;
  unit->pathSteps = 2;  // south
  unit->stepDeltaDir = 16;
  unit->stepCurve = kStraightCurve;
  unit->MarkCells(kCellReserved, 10, 11, 0, 0);
  i32 x = 0, y = 0, layer = 0;
  u8 dir = 0;
  unit->GoalToCurrentCell(&x, &y, &layer, &dir);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(Occupancy(10, 11), 0u);
  EXPECT_FALSE(unit->flags & kUnitStepping);

  // The first call cleared the stepping flag, so it is set again; the queued step south is still
  // used.
  unit->flags |= kUnitStepping;
  unit->stepDeltaDir = 0;
  unit->GoalToCurrentCell(&x, &y, &layer, &dir);
  EXPECT_EQ(y, 11) << "a unit under way stops on the cell it steps into";
  EXPECT_EQ(dir, 128);
  EXPECT_EQ(unit->goalFlags & 0xF0, 0x80);
}

}  // namespace
