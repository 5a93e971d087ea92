// The circling flight: its start values, the side and sense of the turn, the shrunken radius,
// the leg out as long as the approach, and starts too close for a circle.
#include "aircraft_fixture.h"

namespace testing_support {
namespace {

class BomberCircleTest : public AircraftTest {
 protected:
  BomberCircleTest() { LoadFleet(); }
  CBomber* Circle(CMapPos start, CMapPos target, i32 width, i32 rounds) {
    CBomber* bomber = Fly<CBomber>("Bomber");
    bomber->StartBombingRun(start, target, -1, 0, width, rounds, 0);
    return bomber;
  }
};

TEST_F(BomberCircleTest, StartValuesFollowTheTargetCellsParity) {
  struct Case {
    i32 targetX;
    bool even;
  };
  // Target cell x decides the side: even takes the second tangent point and a negative rate, odd
  // the first and a positive one. A full turn is 2^24 units, so one round's total of 8388608 is
  // half a turn, which a rate of 133522 covers in 63 steps.
  for (const Case& c : {Case{32, true}, Case{33, false}}) {
    const CMapPos start = Fine(10, 32, 1500);
    const CMapPos target = Fine(c.targetX, 32, 0);
    CBomber* bomber = Circle(start, target, 5, 1);
    EXPECT_EQ(bomber->flightState, kFlightToCircle);
    EXPECT_EQ(bomber->runWidth, 5 * 256);
    EXPECT_EQ(bomber->turnTotal, 8388608);
    EXPECT_EQ(bomber->approachTicks, 0);
    CMapPos first, second;
    GetCircleTangentPoints(start, target, 5 * 256, &first, &second);
    EXPECT_EQ(bomber->circleEntry, c.even ? second : first);
    EXPECT_EQ(bomber->turnRate, c.even ? -133522 : 133522);
    EXPECT_EQ(bomber->GetDirection(), DirectionBetween(start, bomber->circleEntry));
    // If the tangent points coincided, the circleEntry check could not tell the two sides apart.
    EXPECT_NE(first, second);
  }
  // The total is rounds * 2^24 less half a turn. 127 is the last count whose product fits an i32,
  // as 128 * 2^24 is 2^31.
  CBomber* many = Circle(Fine(10, 32, 1500), Fine(32, 32, 0), 5, 1000);
  EXPECT_EQ(many->turnTotal, 127 * 16777216 - 8388608) << "rounds are kept to 1..127";
}

TEST_F(BomberCircleTest, AStartWithinTheWidthShrinksTheRadius) {
  // The start is 8 cells from the target, inside the asked radius of 10. Two cells less than the
  // distance, 1536 fine units, puts the start outside the circle, so that it has a tangent to fly
  // along.
  CBomber* bomber = Circle(Fine(24, 32, 1500), Fine(32, 32, 0), 10, 2);
  EXPECT_EQ(bomber->runWidth, (8 - 2) * 256);
}

TEST_F(BomberCircleTest, TheLegOutLastsAsLongAsTheApproach) {
  CBomber* bomber = Circle(Fine(10, 32, 1500), Fine(32, 32, 0), 5, 1);
  i32 toCircle = 0, circling = 0, leaving = 0;
  u8 lastHeading = bomber->angles.values[0];
  bool headingFalls = true;
  for (i32 n = 0; n < 3000 && bomber->IsInBlockGrid(); ++n) {
    // Read before the tick, so that a tick counts for the state it began in. The tick that ends
    // the flight answers 0 and is left out of the leg out.
    const i32 state = bomber->flightState;
    const i32 answer = bomber->Tick(0);
    if (state == kFlightToCircle) ++toCircle;
    if (state == kFlightCircling) {
      ++circling;
      // The difference is taken as a signed byte so that a wrap still counts as falling: from 2 to
      // 254 is 252, or -4.
      headingFalls = headingFalls && i8(u8(bomber->angles.values[0] - lastHeading)) <= 0;
    }
    if (state == kFlightLeavingCircle && answer) ++leaving;
    lastHeading = bomber->angles.values[0];
    if (!answer) break;
  }
  EXPECT_FALSE(bomber->IsInBlockGrid());
  EXPECT_GT(toCircle, 0);
  EXPECT_GT(circling, 0);
  EXPECT_EQ(leaving, toCircle);
  EXPECT_TRUE(headingFalls) << "an even target cell turns with decreasing heading";
  EXPECT_GE(bomber->turnDone, bomber->turnTotal);
}

TEST_F(BomberCircleTest, AStartTooCloseForACircleFliesAndEnds) {
  // All four starts lie within the width of 4 cells. Taking two cells off a distance of 0 or 1
  // would go negative, so the radius must stop at 0; with dx 0 the two bounds leave 0 alone.
  for (i32 dx : {0, 1, 2, 3}) {
    CBomber* bomber = Circle(Fine(32 - dx, 32, 1500), Fine(32, 32, 0), 4, 1);
    EXPECT_GE(bomber->runWidth, 0);
    EXPECT_LE(bomber->runWidth, EuclideanFineDistance(Fine(32 - dx, 32), Fine(32, 32)));
    // The predicate never holds, so a negative answer means the bomber left the block grid, while
    // one that circled on for ever would answer 20000.
    const i32 ticks = TickUntil(bomber, [] { return false; }, 20000);
    EXPECT_LT(ticks, 0) << dx << ": the flight ends";
  }
}

}  // namespace
}  // namespace testing_support
