// Make-way in the air: climbing into free levels, taking off, and the relief probe along one
// direction set by the flyer's altitude.
#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/level.h"
#include "gamedata/search_pass.h"
#include "gamedata/worlds.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Points currentWorld at the test level and puts the former world back afterwards. The elevation
// steps are shared by all tests, so they are cleared at both ends.
class MakeWayAirTest : public UnitTest {
 protected:
  MakeWayAirTest() {
    LoadUnitRecords();
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
    previousWorld = currentWorld;
    currentWorld = &level;
  }
  ~MakeWayAirTest() override {
    currentWorld = previousWorld;
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
  }
  // A flyer settled over the centre of (x, y) at the altitude, airspace cleared around it.
  CUnit* Flyer(i32 x, i32 y, i32 altitude) {
    CUnit* unit = Place("Copter", &red, x, y);
    // Wipes the whole flier map, including anything the placing marked, so a case sees just the
    // levels it sets itself.
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    unit->airLevels = u64(altitude);
    unit->flags &= ~(kUnitLanded | kUnitLiftingOff);
    // With all deltas at zero no segment is under way, which is what makes the flyer settled.
    unit->stepDeltaX = unit->stepDeltaY = unit->stepDeltaZ = 0;
    unit->stepDeltaDir = 0;
    unit->stepArcDelta = 0;
    unit->stepDeltaPose = 0;
    return unit;
  }
  // Too high ground for any more flyers over the cell.
  static void Crowd(i32 x, i32 y) { SetElevationStep(x, y, 10); }
  // Starts a new search pass before each evaluation, so that cells visited by an earlier one do
  // not count as visited in this.
  static i32 Evaluate(CUnit* unit, i32 climb) {
    bool wrapped = false;
    NextSearchPass(&wrapped);
    return unit->EvaluateMakeWay(kUnitReleased, 0, 0, 0, climb);
  }
  CLevel* previousWorld = nullptr;
};

TEST_F(MakeWayAirTest, AFlyerClimbsWhenItCanElseProbesInTheDirectionOfItsAltitude) {
  struct Case {
    const char* what;
    i32 altitude;
    i32 climb;
    i32 heldLevel;  // -1 none
    i32 cost;
    i32 code;
  };
  // The code is the low four bits of waitDirs: 10 for a climb of one, 9 for a climb of none, else
  // the probe direction, altitude % 9. Altitude 14 gives direction 5.
  const Case cases[] = {
      {"one level up", 12, 1, -1, 20, 10},
      {"altitude 14 cannot climb", 14, 1, -1, 10, 14 % 9},
      {"the level above is held", 3, 0, 4, 10, 3},
      {"a climb of none", 6, 0, -1, 10, 9},
  };
  for (const Case& c : cases) {
    CUnit* unit = Flyer(10, 10, c.altitude);
    Crowd(10, 10);
    // One bit for each level: level 4 is 0x10.
    if (c.heldLevel >= 0) cellMaps.flier[CellIndex(10, 10)] = u16(1u << c.heldLevel);
    EXPECT_EQ(Evaluate(unit, c.climb), c.cost) << c.what;
    EXPECT_EQ(unit->waitDirs & 15, c.code) << c.what;
    unit->Remove(0, nullptr);
  }
}

TEST_F(MakeWayAirTest, ALandedFlyerTakesOffUnlessTheWindIsTooStrong) {
  // 11 and 12 lie on either side of the limit: a wind of 12 already keeps the unit down.
  for (const i32 wind : {0, 11, 12}) {
    CUnit* unit = Flyer(10, 10, 0);
    unit->flags |= kUnitLanded;
    level.wind[5] = wind;
    const i32 cost = Evaluate(unit, 0);
    if (wind >= 12) {
      EXPECT_EQ(cost, -1) << wind;
    } else {
      ASSERT_EQ(cost, 10) << wind;
      ASSERT_EQ(unit->waitDirs & 15, 9) << wind;
      EXPECT_EQ(unit->ExecuteMakeWay(kUnitReleased, cost, 2), 10) << wind;
      EXPECT_EQ(unit->airLevels, 0x11u) << wind;
      // The plan 0x11 names level 0 alone, yet bits 0 and 1 are both marked, as the level above is
      // taken as margin.
      EXPECT_EQ(cellMaps.flier[CellIndex(10, 10)] & 3, 3) << wind;
      EXPECT_TRUE(unit->flags & kUnitTakeOffReserved) << wind;
      EXPECT_TRUE(unit->flags & kUnitStepping) << wind;
    }
    level.wind[5] = 0;
    unit->Remove(0, nullptr);
  }
}

TEST_F(MakeWayAirTest, TheReliefProbeCountsTheCellsToRoom) {
  struct Case {
    const char* what;
    i32 altitude;
    u64 steps;
    i32 crowdedAhead;
    i32 found;
    i32 x, y;
  };
  // One step in direction 2: the direction sits in the low three bits and the number of steps from
  // kStepCountShift up.
  const u64 south = u64(2) | 1ull << kStepCountShift;
  const Case cases[] = {
      {"west past two crowded cells", 3, 0, 2, 3, 7, 10},
      {"altitude 8 follows its path one cell only", 8, south, 3, 1, 10, 11},
      {"altitude 0 flies north", 0, 0, 0, 1, 10, 9},
  };
  for (const Case& c : cases) {
    CUnit* unit = Flyer(10, 10, c.altitude);
    Crowd(10, 10);
    // Altitude 8 stands for no direction of its own but for the unit's path, which runs south
    // here, so the crowding has to go along direction 2.
    const i32 d = c.altitude % 9 == 8 ? 2 : c.altitude % 9;
    for (i32 i = 1; i <= c.crowdedAhead; ++i) Crowd(10 + i * kDirDx[d], 10 + i * kDirDy[d]);
    i32 x = 10, y = 10;
    EXPECT_EQ(unit->FindAirspaceRelief(1, c.steps, x, y, 1), c.found) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    unit->Remove(0, nullptr);
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
  }
}

TEST_F(MakeWayAirTest, TheProbeStopsAtTheEdgeOfTheWorld) {
  // Altitude 3 probes west, and from column 0 the first cell that way is off the map. The answer
  // is 0 and x stays unchanged.
  CUnit* unit = Flyer(0, 10, 3);
  Crowd(0, 10);
  i32 x = 0, y = 10;
  EXPECT_EQ(unit->FindAirspaceRelief(1, 0, x, y, 1), 0);
  EXPECT_EQ(x, 0);
}

}  // namespace
