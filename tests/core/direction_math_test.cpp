// The bearing rule over every octant and the rounding of table products.
#include "core/direction_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the direction arithmetic against exact integers, mostly through tables of cases whose
// inputs are streamed so that a failure names its row. A bearing is a byte in which 64 is a
// quarter turn, and the arctangent table covers the first 32 units of it. Index 128 stands for a
// slope of one half, about 26.6 degrees or 18.9 units, hence 19. Indexes outside 0 to 256 take the
// value at the nearer end.
TEST(DirectionMath, ArctangentTableSpansAnEighthOfATurn) {
  EXPECT_EQ(ArctangentEntry(0), 0);
  EXPECT_EQ(ArctangentEntry(128), 19);
  EXPECT_EQ(ArctangentEntry(256), 32);
  EXPECT_EQ(ArctangentEntry(-4), 0);
  EXPECT_EQ(ArctangentEntry(9999), 32);
}

TEST(DirectionMath, BearingFollowsTheOctantRule) {
  struct Case {
    i32 dx, dy;
    u8 bearing;
  };
  // Zero points to negative dy and bearings grow clockwise. (256, -512) has slope one half, so 19.
  // (512, -256) mirrors it to 64 - 19 = 45, and (-256, -512) gives 256 - 19 = 237. A zero delta
  // yields 64.
  const Case cases[] = {
      {0, 0, 64},       {-5, 0, 192},      {0, -5, 0},        {0, 5, 128},
      {1, -1, 32},      {256, -512, 19},   {512, -256, 45},   {1, 1, 96},
      {512, 256, 83},   {-1, 1, 160},      {-512, 256, 173},  {-1, -1, 224},
      {-512, -256, 211}, {-256, -512, 237}, {1, -1000000000, 0},
      {2000000000, -2000000000, 32},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BearingOfDelta(c.dx, c.dy), c.bearing) << c.dx << ", " << c.dy;
}

// The halves 1.5 and 2.5 both round to 2, while -3.5 goes to -4.
TEST(DirectionMath, RoundingTakesHalvesToEvenAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    i32 rounded;
  };
  const Case cases[] = {
      {2.5f, 2},         {3.5f, 4},         {-2.5f, -2},       {-0.4f, 0},
      {1e10f, 2147483647}, {-1e10f, -2147483647 - 1}, {inf, 2147483647},
      {-inf, -2147483647 - 1}, {std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  EXPECT_EQ(RoundedTableProduct(3, 0.5f), 2);
  EXPECT_EQ(RoundedTableProduct(5, 0.5f), 2);
  EXPECT_EQ(RoundedTableProduct(-7, 0.5f), -4);
}

// For atan2(3, 7) the result is 0.40489 * 128 / 3.1415 = 16.497, truncated to 16.
TEST(DirectionMath, TruncatedAngleUnitsPinsTheTerrainAndCircleConversions) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double radians;
    double pi;
    double scale;
    i32 units;
  };
  // The byte angles of atan2 (pi 3.1415, 128 a half turn) and the circle's chord turns of
  // asin (pi 3.1415926535, 2^23 a half turn), truncated toward zero.
  const Case cases[] = {
      {std::atan2(1.0, 1.0), 3.1415, 128.0, 32},
      {std::atan2(-1.0, 1.0), 3.1415, 128.0, -32},
      {std::atan2(-1.0, -1.0), 3.1415, 128.0, -96},
      {std::atan2(0.0, -5.0), 3.1415, 128.0, 128},
      {std::atan2(3.0, 7.0), 3.1415, 128.0, 16},
      {std::atan2(255.0, 1.0), 3.1415, 128.0, 63},
      {std::asin(64.0 / 256.0 / 2.0), 3.1415926535, 16777216.0, 669294},
      {std::asin(64.0 / 2560.0 / 2.0), 3.1415926535, 16777216.0, 66756},
      {std::asin(1.0), 3.1415926535, 16777216.0, 8388608},
      {std::nan(""), 3.1415, 128.0, 0},
      {inf, 3.1415, 128.0, 2147483647},
      {-inf, 3.1415, 128.0, -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TruncatedAngleUnits(c.radians, c.pi, c.scale), c.units) << c.radians;
}

}  // namespace
