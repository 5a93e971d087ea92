// The descent for landing, one altitude level at a time, onto the landing level.
#include <gtest/gtest.h>

#include "objects/cell_occupancy.h"
#include "units/flight_level_sets.h"
#include "units/unit_airspace.h"
#include "unit_fixture.h"

namespace {

using testing_support::UnitTest;

// Elevation and flight base are zeroed, so level n lies at height 64 * n and the landing level is
// 0 unless a test changes the maps.
class FlightLandingTest : public UnitTest {
 protected:
  FlightLandingTest() {
    LoadUnitRecords();
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
    std::memset(cellMaps.flight, 0, sizeof cellMaps.flight);
  }
  // Placing the unit marks its ground cell, so the maps are cleared afterwards and only the
  // airspace of the wanted level is marked. Level 3 gives the plan byte 0x44, and with margin 1 it
  // holds levels 2 to 4.
  CUnit* AloftOn(i32 level) {
    CUnit* copter = Place("Copter", &red, 10, 10);
    copter->flags &= ~kUnitLanded;
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    copter->airLevels = u64(level + 1) * 0x11;
    MarkAirspaceLevels(1, 10, 10, level, level, 1);
    return copter;
  }
  static u16 Airspace() { return cellMaps.flier[CellIndex(10, 10)]; }
};

TEST_F(FlightLandingTest, AnOpenColumnIsDescendedLevelByLevelAndTheCellTaken) {
  // A base of 100 puts level 0 at height 200, so the first descent, from level 3 to 2, reports
  // 328.
  cellMaps.flight[CellIndex(10, 10)] = 100;
  CUnit* copter = AloftOn(3);
  for (i32 level = 2; level >= 0; --level) {
    i32 hereZ = -1;
    ASSERT_EQ(copter->DescendForLanding(10, 10, hereZ), 0) << level;
    EXPECT_EQ(hereZ, 200 + 64 * level);
    EXPECT_EQ(copter->airLevels, u64(level + 1) * 0x11);
    EXPECT_EQ(Airspace(), LevelRange(level - 1, level + 1)) << "the level below with its margin";
  }
  i32 hereZ = -1;
  EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), 8);
  EXPECT_EQ(hereZ, 200);
  EXPECT_EQ(GetOccupancyKind(10, 10, 0), 1u) << "the cell is taken for the landing";
}

TEST_F(FlightLandingTest, ABlockedLevelBelowIsWaitedForAndNeverAskedBelowTheGround) {
  // In the first case, going from level 3 to 2 needs levels 1 to 3 free, and level 1 is held. In
  // the other two the column is free, but elevation step 1 raises the landing level to 2, above
  // the unit.
  struct Case {
    const char* what = "";
    i32 level = 0;
    u16 held = 0;
    u16 goalFlags = 0;
    u8 elevationStep = 0;
  } cases[] = {{"told not to ask", 3, 1u << 1, 1u << 2, 0},
               {"nothing below level 0", 1, 0, 0, 1},
               {"below the landing level", 0, 0, 0, 1}};
  for (const Case& c : cases) {
    CUnit* copter = AloftOn(c.level);
    cellMaps.flier[CellIndex(10, 10)] |= c.held;
    // A row has kMapSize / 2 entries, so column 10 falls into entry 5 of row 10.
    cellMaps.elevationSteps[10 * (kMapSize / 2) + 5] = c.elevationStep;  // 1: landing level 2
    // Read after the foreign level is added, so the later comparison also fails if the call clears
    // a mark that is not the unit's.
    const u16 before = Airspace();
    copter->goalFlags = c.goalFlags;
    i32 hereZ = -1;
    EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), -20) << c.what;
    EXPECT_EQ(hereZ, 64 * c.level) << c.what;
    EXPECT_EQ(copter->airLevels, u64(c.level + 1) * 0x11) << c.what;
    EXPECT_EQ(Airspace(), before) << c.what << ": the own level is held again";
    copter->Remove(0, nullptr);
    cellMaps.elevationSteps[10 * (kMapSize / 2) + 5] = 0;
  }
}

TEST_F(FlightLandingTest, OnTheLandingLevelAReleasedUnitYieldsAndABuildingRefuses) {
  CUnit* copter = AloftOn(0);
  copter->flags |= kUnitReleased | kUnitStepping;
  // The upper nibble makes the difference: with 9 the release ends without kUnitYielded, with 8
  // that flag is set. The lower nibble is 15 both times.
  copter->waitDirs = u8(9 << 4 | 15);
  i32 hereZ = -1;
  EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), 8);
  EXPECT_EQ(copter->flags & (kUnitReleased | kUnitStepping | kUnitYielded), 0u) << "handed over from the air";
  copter->flags |= kUnitReleased;
  copter->waitDirs = u8(8 << 4 | 15);
  EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), 8);
  EXPECT_TRUE(copter->flags & kUnitYielded);
  // The occupancy kind sits in the top four bits of the cell word.
  cellMaps.cellWords[CellIndex(10, 10)] = kOccupancyBuilding << 12;
  EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), kStepNone);
  copter->airLevels = 0;
  EXPECT_EQ(copter->DescendForLanding(10, 10, hereZ), kStepNone) << "nothing held, nothing to descend";
}

}  // namespace
