// Altitude level sets and the airspace bits they are reserved in.
#include "units/flight_level_sets.h"

#include <gtest/gtest.h>

#include "units/unit_airspace.h"
#include "unit_fixture.h"

namespace {

using testing_support::UnitTest;

// Bit n stands for level n, so Levels(2, 4) is 0x1C. If lo is above hi the loop does not run and
// the set is empty.
constexpr LevelSet Levels(i32 lo, i32 hi) {
  LevelSet set = 0;
  for (i32 n = lo; n <= hi; ++n) set = LevelSet(set | 1u << n);
  return set;
}

TEST(FlightLevelSets, WideningClimbsAndDescendsThroughFreeColumnsUpToABlockedMargin) {
  // Level 0 and level 14 can be reached although their margins stick out of the column: only
  // blocked bits stop the widening. A set whose own margin is blocked on both sides, as in the
  // fourth case, is kept but does not grow.
  struct Case {
    LevelSet set = 0;
    u16 blocked = 0;
    LevelSet widened = 0;
    bool changed = false;
  } cases[] = {
      {Levels(2, 2), 0, Levels(0, 14), true},
      {Levels(2, 2), 1u << 9, Levels(0, 7), true},        // 8 would need 9 free
      {Levels(9, 9), 1u << 3, Levels(5, 14), true},       // 4 would need 3 free
      {Levels(2, 2), 1u << 1 | 1u << 3, Levels(2, 2), false},
      {0, 0, 0, false},
      {Levels(14, 14), 1u << 12, Levels(14, 14), false},  // 13 would need 12 free
  };
  for (const Case& c : cases) {
    u8 flags = kLevelPlanClimbs;
    EXPECT_EQ(WidenLevelSet(c.set, c.blocked, flags, 1), c.widened) << c.set << " " << c.blocked;
    // The flag passed in must survive, and kLevelChangeAllowed may be added only when the set
    // really grew.
    EXPECT_EQ(flags, u8(kLevelPlanClimbs | (c.changed ? kLevelChangeAllowed : 0))) << c.set;
  }
}

TEST(FlightLevelSets, PropagationPassesWithinOneLevelOfTheSameAbsoluteHeight) {
  // The rise counts altitude levels of 64, and a level n is reached when n plus the rise lies
  // within one of a previous level. From level 5 with rise 2 that gives 2 to 4. Blocking level 4
  // then removes 3 and 4, whose margins touch it, and leaves 2.
  struct Case {
    LevelSet previous = 0;
    u16 blocked = 0;
    i32 rise = 0;
    LevelSet reached = 0;
  } cases[] = {
      {Levels(5, 5), 0, 0, Levels(4, 6)},
      {Levels(5, 5), 0, 2, Levels(2, 4)},          // ground 128 higher: level 3 is as high as 5
      {Levels(5, 5), 1u << 4, 2, Levels(2, 2)},    // 3 and 4 lack a free margin
      {Levels(0, 0), 0, -5, Levels(4, 6)},         // windows wholly below 0 match nothing
      {Levels(14, 14), 0, 14, Levels(0, 1)},       // a window starting above 14 matches nothing
      {Levels(0, 14), 0x7FFF, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PropagateLevelSet(c.previous, c.blocked, c.rise, 1, 1), c.reached) << c.previous << " " << c.rise;
}

TEST(FlightLevelSets, TransitionTakesTheShortestRunAndUpwardWinsATie) {
  const LevelSet all = Levels(0, 14);
  // Only the levels between entry and exit must belong to the cell's set. In the third case the
  // run goes 5, 4, 3, 2 although 5 and 2 are not in it, while the way up to 8 breaks at the
  // missing 7.
  struct Case {
    LevelSet entry = 0, cell = 0, exit = 0;
    LevelSet run = 0;
  } cases[] = {
      {Levels(5, 5), all, Levels(3, 3) | Levels(7, 7), Levels(5, 7)},
      {Levels(5, 5), all, Levels(3, 3) | Levels(8, 8), Levels(3, 5)},
      {Levels(5, 5), Levels(3, 4) | Levels(6, 6), Levels(2, 2) | Levels(8, 8), Levels(2, 5)},
      {Levels(5, 6), all, Levels(6, 6) | Levels(9, 9), Levels(6, 9)},  // an exit inside entry does not end a run
      {Levels(1, 1) | Levels(9, 9), all, Levels(11, 11), Levels(9, 11)},
      {Levels(5, 5), Levels(1, 1) | Levels(4, 4) | Levels(9, 9), 0, Levels(4, 4)},  // no run: nearest to entry
      {Levels(5, 5), 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLevelTransition(c.entry, c.cell, c.exit), c.run) << c.entry << " " << c.exit;
}

TEST(FlightLevelSets, ALandedFlierStartsOnLevelsWhoseMarginLiesBelowTheFirstBlockedOne) {
  EXPECT_EQ(GroundStartLevels(0, 1), Levels(0, 14)) << "an open column";
  // With level 6 blocked and margin 1, level 5 would touch it, so 4 is the highest start. Without
  // a margin, 5 is allowed.
  EXPECT_EQ(GroundStartLevels(1u << 6, 1), Levels(0, 4));
  EXPECT_EQ(GroundStartLevels(1u << 0, 1), 0);
  EXPECT_EQ(GroundStartLevels(1u << 6, 0), Levels(0, 5));
  EXPECT_EQ(NearestLevel(Levels(3, 3) | Levels(5, 5), 4), 5) << "upward first";
  EXPECT_EQ(NearestLevel(Levels(0, 0), 14), 0);
  // An empty set has no level, which is reported as -1, so callers must test for it before using
  // the result as a level.
  EXPECT_EQ(NearestLevel(0, 4), -1);
  EXPECT_EQ(LowestLevel(Levels(3, 9)), 3);
  EXPECT_EQ(HighestLevel(Levels(3, 9)), 9);
  EXPECT_EQ(HighestLevel(0), -1);
}

class FlightAirspaceTest : public UnitTest {
 protected:
  FlightAirspaceTest() { LoadUnitRecords(); }
  static u16 Airspace(i32 x, i32 y) { return cellMaps.flier[CellIndex(x, y)]; }
};

TEST_F(FlightAirspaceTest, ReservationsWidenByTheMarginAndClipToTheColumn) {
  // The two ends may come in either order. From 14 to 13 with margin 1 covers 12 to 15, and 15 is
  // cut off, since it would fall on the aircraft bit.
  struct Case {
    i32 from = 0, to = 0, margin = 0;
    u16 bits = 0;
  } cases[] = {{0, 0, 1, Levels(0, 1)}, {14, 13, 1, Levels(12, 14)}, {5, 3, 1, Levels(2, 6)},
               {5, 3, 0, Levels(3, 5)}, {0, 14, 2, Levels(0, 14)}};
  for (const Case& c : cases) {
    cellMaps.flier[CellIndex(4, 4)] = 0x8000;  // the aircraft bit is not the reservation's
    MarkAirspaceLevels(1, 4, 4, c.from, c.to, c.margin);
    EXPECT_EQ(Airspace(4, 4), u16(0x8000 | c.bits)) << c.from << ".." << c.to;
    MarkAirspaceLevels(0, 4, 4, c.from, c.to, c.margin);
    EXPECT_EQ(Airspace(4, 4), 0x8000) << c.from << ".." << c.to;
  }
  // Both cells lie off the map. Nothing is compared afterwards: the calls only have to return.
  MarkAirspaceLevels(1, -1, 4, 0, 14, 1);
  MarkAirspaceLevels(1, 4, 256, 0, 14, 1);
}

TEST_F(FlightAirspaceTest, ReleasingAPlanWalksPastAGapAndKeepsTheOwnCell) {
  CUnit* copter = Place("Copter", &red, 10, 10);
  // East, east, south, south: cells (11, 10), (12, 10), (12, 11), (12, 12).
  copter->pathSteps = WithStepCount(1 | 1 << 3 | 2 << 6 | 2 << 9, 4);
  copter->airLevels = 0x4400000044003333ull;  // byte 2 empty, byte 7 set
  // Every level around the path is marked first, so any bit the release clears, rightly or
  // wrongly, shows up.
  for (i32 x = 9; x < 14; ++x)
    for (i32 y = 9; y < 14; ++y) cellMaps.flier[CellIndex(x, y)] = 0x7FFF;
  // Byte k of the plan belongs to the cell k steps along the path. Byte 1 is 0x33, level 2, and
  // frees 1 to 3 over (11, 10). Byte 3 is 0x44, level 3, and frees 2 to 4 over (12, 11). Byte 7
  // lies beyond the four steps but is dropped from the plan as well.
  ReleaseAirspacePlan(*copter, 10, 10, 1);
  EXPECT_EQ(copter->airLevels, 0x33u);
  EXPECT_EQ(Airspace(11, 10), 0x7FFF & ~Levels(1, 3));
  EXPECT_EQ(Airspace(12, 10), 0x7FFF) << "the gap";
  EXPECT_EQ(Airspace(12, 11), 0x7FFF & ~Levels(2, 4));
  EXPECT_EQ(Airspace(10, 10), 0x7FFF) << "the own cell stays held";
}

TEST_F(FlightAirspaceTest, RegisterCutsADamagedPlanToTheOwnCellAndMarksIt) {
  // 0x53 spans levels 2 to 4, which the margin widens to 1 to 5. 0xFF is level 14 alone, widened
  // to 13 and 14 by the clipping. The last case is sound, two bytes without a gap, and must be
  // kept whole.
  struct Case {
    u64 airLevels = 0;
    u64 kept = 0;
    u16 bits = 0;
  } cases[] = {{~0ull, 0xFF, Levels(13, 14)},
               {0x5300000000000053ull, 0x53, Levels(1, 5)},  // reaches past byte 6
               {0x0000000000530053ull, 0x53, Levels(1, 5)},  // a gap before a held byte
               {0x0000000000005353ull, 0x5353, Levels(1, 5)}};
  for (const Case& c : cases) {
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    CUnit* copter = Place("Copter", &red, 20, 20);
    copter->flags &= ~kUnitLanded;
    copter->pathSteps = WithStepCount(1, 1);
    copter->airLevels = c.airLevels;
    copter->Register();
    EXPECT_EQ(copter->airLevels, c.kept) << std::hex << c.airLevels;
    EXPECT_EQ(Airspace(20, 20), c.bits) << std::hex << c.airLevels;
    copter->Remove(0, nullptr);
    EXPECT_EQ(Airspace(20, 20), 0) << std::hex << c.airLevels;
  }
}

}  // namespace
