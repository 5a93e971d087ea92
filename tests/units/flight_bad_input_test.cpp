// Aircraft given what they should not meet: a facing off the eighths, a goal outside the world,
// a goal no aircraft may enter, and a damaged plan loaded back. Each comes to rest.
#include <gtest/gtest.h>

#include "flight_fixture.h"

namespace {

using namespace testing_support;
using testing_support::kMapCells;

class FlightBadInputTest : public FlightTest {
 protected:
  // Ticks until the unit rests; false when it still flies after maxTicks.
  bool Rests(CUnit* unit, i32 maxTicks) {
    for (i32 t = 0; t < maxTicks; ++t) {
      Tick({unit});
      EXPECT_EQ(MarkedAirspace(), HeldAirspace({unit})) << "tick " << t;
      if (unit->GetState() == kStateIdle && unit->stepCountdown == 0) return true;
    }
    return false;
  }
};

TEST_F(FlightBadInputTest, AFacingOffTheEighthsTurnsOntoTheNearestFirst) {
  for (const bool landed : {false, true}) {
    CUnit* unit = landed ? Aircraft(5, 5, 0x7F) : Aloft(5, 5, 2, 0x7F);
    unit->animSpeed = 126;
    FlyTo(unit, 9, 5, 0);
    if (!landed) {
      EXPECT_EQ(unit->stepEndDir, 0x80) << "the nearest eighth";
      EXPECT_EQ(unit->stepDeltaX, 0);
    } else {
      EXPECT_EQ(unit->stepDeltaDir, 0) << "no turn on the ground: it goes up first";
    }
    ASSERT_TRUE(Rests(unit, 600)) << landed;
    EXPECT_EQ(unit->GetCellX(), 9) << landed;
    EXPECT_EQ(unit->angles.values[0] % 32, 0) << landed;
    unit->Remove(0, nullptr);
  }
}

TEST_F(FlightBadInputTest, GoalsOutsideTheWorldOrInACellNoneEntersEndNearThem) {
  struct Case {
    const char* what = "";
    i32 goalX = 0, goalY = 0;
  } cases[] = {{"beyond the world", 200, 5}, {"a cell none enters", 12, 5}};
  cellMaps.flight[CellIndex(12, 5)] = 0xF000 | kFlightBase;
  for (const Case& c : cases) {
    CUnit* unit = Aloft(5, 5, 2, 64);
    FlyTo(unit, c.goalX, c.goalY, 0);
    ASSERT_TRUE(Rests(unit, 2000)) << c.what;
    EXPECT_LT(unit->GetCellX(), c.goalX) << c.what;
    EXPECT_LT(unit->GetCellX(), kMapCells) << c.what;
    unit->Remove(0, nullptr);
  }
}

TEST_F(FlightBadInputTest, ALoadedPlanOfAllOnesIsCutToTheOwnCellAndFliesOn) {
  CUnit* unit = Aloft(5, 5, 2, 64);
  MarkAirspaceLevels(0, 5, 5, 2, 2, 1);
  unit->airLevels = ~0ull;
  unit->Register();
  EXPECT_EQ(unit->airLevels, 0xFFu);
  EXPECT_EQ(MarkedAirspace(), HeldAirspace({unit}));
  unit->stepCountdown = 0;
  FlyTo(unit, 9, 7, 1);
  ASSERT_TRUE(Rests(unit, 2000));
  EXPECT_EQ(unit->GetCellX(), 9);
  EXPECT_TRUE(unit->flags & kUnitLanded);
}

}  // namespace
