// The fliers' flood over the flight map, its step code, straight lines and joined codes.
#include "gamedata/air_flood.h"

#include <gtest/gtest.h>

#include "gamedata/path_regions.h"
#include "gamedata/step_codes.h"
#include "support/path_maps.h"

namespace {

// Checks flood distances over the flight map, the step codes that lead along them, and the
// straight and joined codes that need no flood. FillFlightClass puts the height class in the top
// four bits of each cell of a rect whose end is exclusive. The fixture starts each test from a
// cleared map of class 1. A test changes some cells, runs AirFlood and, where the route matters,
// lets WalkAir follow the codes cell by cell.
void FillFlightClass(const CCellRect& r, u32 heightClass) {
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) cellMaps.flight[CellIndex(x, y)] = u16(heightClass << 12 | 100);
}

class PathAir : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ClearPathMaps();
    FillFlightClass(world, 1);
  }
  // Walks air step codes from (x, y) until no step is left; false when a cell of class 15 is entered.
  bool WalkAir(i32& x, i32& y, bool& arrived) {
    // The limit ends a walk that never arrives. Such a walk still returns true, so callers have to
    // check arrived as well.
    for (i32 request = 0; request < 200; ++request) {
      // One code holds a limited number of steps, so a long route needs a new code from each cell
      // reached.
      const u64 code = AirStepCode(x, y);
      for (i32 i = 0; i < StepCount(code); ++i) {
        x += kStepDx[StepDirection(code, i)];
        y += kStepDy[StepDirection(code, i)];
        if ((cellMaps.flight[CellIndex(x, y)] >> 12) == 15) return false;
      }
      arrived = (code & kStepCodeArrived) != 0;
      if (arrived || StepCount(code) == 0) break;
    }
    return true;
  }

  CCellRect world{0, 0, 64, 64};
};

TEST_F(PathAir, FloodGoesAroundNeverEnteredCellsAndItsCodeFollows) {
  // A wall of class 15 from the top with a gap at the bottom.
  FillFlightClass({30, 0, 31, 60}, 15);
  // The wall covers rows 0 to 59, which leaves rows 60 to 63 as the only way through.
  const u16 open = AirFlood(world, 10, 10, 50, 10);
  ASSERT_NE(open, 0);
  // Straight across would cost 40 cells of class 1.
  EXPECT_GT(open, 40);
  i32 x = 10, y = 10;
  bool arrived = false;
  EXPECT_TRUE(WalkAir(x, y, arrived));
  EXPECT_TRUE(arrived);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 10);
  // Closed all the way: no distance at all.
  FillFlightClass({30, 0, 31, 64}, 15);
  EXPECT_EQ(AirFlood(world, 10, 10, 50, 10), 0);
}

TEST_F(PathAir, ClimbAndOccupiedCellsCostExtra) {
  struct Case {
    u32 between = 0;  // class of the cells between start and target
    bool occupied = false;
    u16 distance = 0;
  } cases[] = {{1, false, 10},
               {0, false, 10},  // the lowest class still costs a step
               {3, false, (3 + 3) + 3 * 8 + (1 + 12)},  // climb 3 x 1 up, 1 x 3 x 4 down
               {1, true, 10 + 64 * 9}};
  for (const Case& c : cases) {
    FillFlightClass(world, 1);
    // The band fills all 64 rows, so there is no way round it. Nine steps enter columns 11 to 19
    // and the tenth enters the target, still class 1. For class 3 that makes 6 + 24 + 13 = 43.
    FillFlightClass({11, 0, 20, 64}, c.between);
    if (c.occupied)
      for (i32 y = 0; y < 64; ++y)
        for (i32 x = 11; x < 20; ++x) cellMaps.flier[CellIndex(x, y)] = 1;
    EXPECT_EQ(AirFlood(world, 10, 10, 20, 10), c.distance) << c.between;
    // Refilling the flight map does not touch the flier marks, so they are cleared separately.
    std::fill_n(cellMaps.flier, kMapCells, u16(0));
  }
}

TEST_F(PathAir, CellsOutsideTheWorldAreNeverEntered) {
  EXPECT_EQ(AirFlood(world, 10, 10, 80, 10), 0);
  // 63 diagonal steps cost 63, so a diagonal step costs no more than a straight one.
  EXPECT_EQ(AirFlood({0, 0, 64, 64}, 0, 0, 63, 63), 63);
}

TEST(PathStepCodes, StraightLinesStopBeforeNeverEnteredCellsAndAreFinalUnlessCutAt19) {
  testing_support::ClearPathMaps();
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.flight[i] = 1 << 12;
  // A line from column 10 to 20 stops at 14 after four steps and still counts as arrived.
  cellMaps.flight[CellIndex(15, 10)] = 15 << 12;
  struct Case {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i32 steps = 0;
    bool arrived = false;
    i32 first = 0;
  } cases[] = {{10, 10, 14, 10, 4, true, 1},  {10, 10, 20, 10, 4, true, 1},   {10, 10, 10, 5, 5, true, 0},
               {10, 10, 13, 13, 3, true, 6},  {10, 10, 40, 10, 4, true, 1},   {20, 20, 60, 21, 19, false, 1},
               {20, 20, 16, 18, 4, true, 3},  {20, 20, 39, 20, 19, false, 1}, {20, 20, 38, 20, 18, true, 1}};
  for (const Case& c : cases) {
    const u64 code = StraightStepCode(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(StepCount(code), c.steps) << c.x2 << "," << c.y2;
    // A line of 18 steps is final, but one of 19 is not, even when its last step lands on the
    // target: 20 to 39 fills the code.
    EXPECT_EQ((code & kStepCodeArrived) != 0, c.arrived) << c.x2 << "," << c.y2;
    EXPECT_EQ(StepDirection(code, 0), c.first) << c.x2 << "," << c.y2;
  }
}

TEST(PathStepCodes, AppendJoinsStepsWithTheSecondCodesFinalBitWhenItFits) {
  // Each direction takes three bits, the first step lowest, so this code goes 1 and then 2.
  const u64 a = WithStepCount(1 | 2 << 3, 2) | kStepCodeRouteChanged;
  const u64 b = WithStepCount(5 | 6 << 3 | 7 << 6, 3) | kStepCodeArrived;
  const u64 joined = AppendStepCode(a, b);
  EXPECT_EQ(StepCount(joined), 5);
  const i32 expected[] = {1, 2, 5, 6, 7};
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(StepDirection(joined, i), expected[i]);
  EXPECT_EQ(joined & (kStepCodeArrived | kStepCodeRouteChanged), kStepCodeArrived | kStepCodeRouteChanged);
  EXPECT_EQ(AppendStepCode(a | kStepCodeArrived, b & ~kStepCodeArrived) & kStepCodeArrived, 0u);
  // The arrived bit comes from the second code and the route-changed bit from the first, so with
  // the order reversed neither is set.
  EXPECT_EQ(AppendStepCode(b, a) & (kStepCodeArrived | kStepCodeRouteChanged), 0u);
  const u64 longA = WithStepCount(0, 17);
  // 17 + 3 steps is one more than the 19 that fit, while 16 + 3 below fits exactly and keeps the
  // arrived bit.
  const u64 cut = AppendStepCode(longA, b);
  EXPECT_EQ(StepCount(cut), kMaxCodeSteps);
  EXPECT_EQ(cut & kStepCodeArrived, 0u) << "b's last step did not fit";
  EXPECT_NE(AppendStepCode(WithStepCount(0, 16), b) & kStepCodeArrived, 0u);
  // When either code is empty the other comes back unchanged, flags included, even an arrived bit
  // in the first.
  EXPECT_EQ(AppendStepCode(0, b), b);
  EXPECT_EQ(AppendStepCode(a, 0), a);
  EXPECT_EQ(AppendStepCode(kStepCodeArrived, 0), kStepCodeArrived);
}

}  // namespace
