// Flight manoeuvres: how long each lasts, and the tick-by-tick flight toward a segment's end.
#include <gtest/gtest.h>

#include "units/flight_timing.h"
#include "units/movement_segments.h"
#include "unit_fixture.h"

namespace {

using testing_support::UnitTest;

// The Spinner record is built with this movement word. A unit of that record keeps its facing
// through a segment that asks for a turn, which the long-wait test below depends on.
constexpr u32 kTurningBodyFlier = kFlyingMovement | 3;

class FlightSegmentTest : public UnitTest {
 protected:
  FlightSegmentTest() { LoadUnitRecords({UnitRecordOf("Spinner", kTurningBodyFlier)}); }
  CUnit* Aloft(const char* name = "Copter") {
    CUnit* unit = Place(name, &red, 10, 10);
    unit->flags &= ~kUnitLanded;
    // Each nibble holds a level plus one, so 0x55 is a range from level 4 to level 4 over the
    // unit's own cell.
    unit->airLevels = 0x55;
    return unit;
  }
  // A segment from where the unit is to the given end, deltas as the planner fixes them.
  static void Start(CUnit* unit, u16 endX, u16 endY, u16 endZ, u8 curve, u8 endDir, u16 ticks) {
    unit->stepEndX = endX;
    unit->stepEndY = endY;
    unit->stepEndZ = endZ;
    unit->stepCurve = curve;
    unit->stepEndDir = endDir;
    unit->stepArcEnd = unit->stepArcDelta = 0x30;
    // The deltas are measured from where the unit is now, so a test that moves or turns the unit
    // has to do it before calling Start.
    unit->stepDeltaX = i16(endX - unit->position.x);
    unit->stepDeltaY = i16(endY - unit->position.y);
    unit->stepDeltaZ = i16(endZ - unit->position.z);
    // The difference wraps at 256 and is then read as signed, which picks the shorter way round:
    // 128 to 64 gives -64, a left turn, and 224 to 32 gives +64 rather than -192.
    unit->stepDeltaDir = i8(u8(endDir - unit->angles.values[0]));
    // A countdown equal to the duration means the segment has not been ticked yet.
    unit->stepDuration = unit->stepCountdown = ticks;
  }
};

TEST_F(FlightSegmentTest, ManoeuvresLastTheirStepFactorScaledByCurveAndHeight) {
  CUnit* copter = Aloft();
  // With a step factor of 8 a straight cell takes 8 ticks and a diagonal one 11, close to 8 times
  // the square root of 2. Climbing 128 units on the way through, two levels of 64, doubles the 8
  // to 16.
  struct Case {
    const char* what = "";
    i32 manoeuvre = 0;
    u8 curve = 0xFF;
    i32 direction = 0;
    i32 dz = 0;
    i32 length = 0;
    u16 ticks = 0;
  } cases[] = {
      {"leaving a centre", kFlightLeaveCentre, DepartureCodeOf(0, 1), 1, 0, 0, 8},
      {"into a centre", kFlightIntoCentre, StopArcCodeOf(2), 2, 0, 0, 8},
      {"straight through", kFlightPassThrough, 0xFE, 2, 0, 0, 8},
      {"diagonally through", kFlightPassThrough, 0xFE, 6, 0, 0, 11},
      {"curve 0", kFlightPassThrough, 0x00, 5, 0, 0, 7},
      {"curve 1", kFlightPassThrough, 0x01, 5, 0, 0, 9},
      {"curve 2", kFlightPassThrough, 0x02, 6, 0, 0, 10},
      {"curve 3", kFlightPassThrough, 0x03, 1, 0, 0, 7},
      {"through while climbing two levels", kFlightPassThrough, 0xFE, 2, 128, 0, 16},
      {"an eighth turn", kFlightTurn, 0xFF, 0, 0, 0, 3},
      {"a one-level climb", kFlightClimb, 0xFF, 0, 64, 0, 6},
      {"a spin-up from 0", kFlightSpinUp, 0xFF, 0, 0, (126 - 0) / 6 + 1, 22},
      {"a wait", kFlightWait, 0xFF, 0, 0, 20, 20},
      {"a stop", kFlightStop, 0xFF, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CFlightTiming timing;
    timing.manoeuvre = c.manoeuvre;
    timing.stepFactor = 8;
    timing.weight = copter->GetSegmentBaseTicks(2, c.manoeuvre);
    timing.curve = c.curve;
    timing.direction = c.direction;
    timing.dz = c.dz;
    // The length decides the rows that cover no distance: a wait of 20 comes back as 20, and the
    // spin-up's 126 / 6 + 1 as 22.
    timing.length = c.length;
    EXPECT_EQ(FlightManoeuvreTicks(timing), c.ticks) << c.what;
  }
}

TEST_F(FlightSegmentTest, ACurveThatEndsShortJumpsOntoItsTargetOnTheLastTick) {
  CUnit* copter = Aloft();
  const u16 z = copter->position.z;
  // Curve 5 bends from the hover north to the east edge, ending 20 units short of it.
  const u16 endX = 11 * 256, endY = 10 * 256 + 128;
  Start(copter, endX, endY, u16(z + 32), DepartureCodeOf(0, 1), 64, 8);
  for (i32 tick = 1; tick < 8; ++tick) {
    EXPECT_EQ(copter->AdvanceFlightSegment(), 1) << tick;
    // endX is 2816, the first x of column 11, so the unit counts as being in column 10 until the
    // jump on the eighth tick carries it over.
    EXPECT_EQ(copter->GetCellX(), 10) << tick;
  }
  EXPECT_LT(copter->position.x, endX);
  EXPECT_EQ(copter->AdvanceFlightSegment(), 0);
  EXPECT_EQ(copter->position.x, endX);
  EXPECT_EQ(copter->position.y, endY);
  EXPECT_EQ(copter->position.z, z + 32);
  EXPECT_EQ(copter->angles.values[0], 64);
  // The finishing tick and a call with no segment both answer 0, so the result alone does not tell
  // them apart.
  EXPECT_EQ(copter->AdvanceFlightSegment(), 0) << "nothing runs";
}

TEST_F(FlightSegmentTest, AStraightSegmentInterpolatesHeightPitchAndAnimationSpeed) {
  CUnit* copter = Aloft();
  const u16 x = copter->position.x, z = copter->position.z;
  copter->animSpeed = 126;
  Start(copter, u16(x), u16(copter->position.y + 256), u16(z + 64), 0xFF, 0, 4);
  // Pitch is a signed angle kept in an unsigned byte: -16 is stored as 240 and has to be cast back
  // to i8 before comparing.
  copter->stepEndPitch = u8(-16);
  copter->stepDeltaPitch = -16;
  copter->stepEndPose = 130;
  copter->stepDeltaPose = 4;
  ASSERT_EQ(copter->AdvanceFlightSegment(), 1);
  // Values are worked back from the end: the end minus the delta times the ticks left over the
  // duration. After one tick of four, three are left, which gives z + 16, pitch -4 and speed 127.
  EXPECT_EQ(copter->position.z, z + 64 - 64 * 3 / 4);
  EXPECT_EQ(i8(copter->angles.values[1]), -16 + 16 * 3 / 4);
  EXPECT_EQ(copter->animSpeed, 130 - 4 * 3 / 4);
  while (copter->AdvanceFlightSegment()) {
  }
  EXPECT_EQ(copter->position.z, z + 64);
  EXPECT_EQ(i8(copter->angles.values[1]), -16);
  EXPECT_EQ(copter->animSpeed, 130);
}

TEST_F(FlightSegmentTest, TheBankFollowsTheTurnRateAndLevelsOutOnTheSpot) {
  CUnit* copter = Aloft();
  // A quarter turn through a cell: curve 3 from the north edge to the east edge.
  copter->position.y = u16(10 * 256 + 0);
  // From 128 to the end facing of 64 the turn is -64 over 16 ticks, and the bank takes the sign of
  // that turn.
  copter->angles.values[0] = 128;
  Start(copter, 11 * 256, 10 * 256 + 128, copter->position.z, ArcCodeOf(0, 1), 64, 16);
  // Keeps the lowest bank seen on the way. The ending tick answers 0 and is not sampled.
  i32 banked = 0;
  while (copter->AdvanceFlightSegment()) banked = banked < copter->bank ? banked : copter->bank;
  EXPECT_LT(banked, 0) << "a left turn banks left";
  EXPECT_EQ(i8(copter->angles.values[2]), copter->bank) << "aloft, the roll shows the bank";
  const i8 bank = copter->bank;
  // Start and end positions coincide here, so the facing alone changes, and the negative bank
  // rises by one in a single tick.
  Start(copter, copter->position.x, copter->position.y, copter->position.z, 0xFF, 96, 3);
  copter->AdvanceFlightSegment();
  EXPECT_EQ(copter->bank, i8(bank + 1)) << "turning on the spot levels out";
}

TEST_F(FlightSegmentTest, ATurningBodyKeepsItsFacingAndALongWaitIsCut) {
  CUnit* spinner = Aloft("Spinner");
  spinner->angles.values[0] = 10;
  Start(spinner, u16(spinner->position.x + 100), spinner->position.y, spinner->position.z, 0xFE, 64, 5000);
  // Counts the calls that answered nonzero, so the ending call is the 202nd and is not part of the
  // 201.
  i32 ticks = 0;
  while (spinner->AdvanceFlightSegment()) ++ticks;
  EXPECT_EQ(ticks, 201) << "ended on the tick after the cut";
  EXPECT_EQ(spinner->angles.values[0], 10);
  EXPECT_EQ(spinner->position.x, spinner->stepEndX);
}

TEST_F(FlightSegmentTest, TheSimpleFlierSetsItsPoseAndFacingButNotItsHeightOnACurve) {
  CUnit* copter = Aloft();
  const u16 z = copter->position.z;
  Start(copter, 11 * 256, 10 * 256 + 128, u16(z + 64), DepartureCodeOf(0, 1), 64, 8);
  // AdvanceFlightSegment writes this pose to animSpeed, while the simple flier writes it to
  // animationFrame. After one tick of eight the frame is 40 - 35 = 5.
  copter->stepEndPose = 40;
  copter->stepDeltaPose = 40;
  copter->animationFrame = 0;
  ASSERT_EQ(copter->AdvanceSimpleFlightSegment(), 1);
  // On this curve the height waits for the ending tick, which then applies the whole 64 at once.
  EXPECT_EQ(copter->position.z, z);
  EXPECT_EQ(copter->animationFrame, 40 - 40 * 7 / 8);
  while (copter->AdvanceSimpleFlightSegment()) {
  }
  EXPECT_EQ(copter->position.z, z + 64);
  EXPECT_EQ(copter->animationFrame, 40);
  EXPECT_EQ(copter->angles.values[0], 64);
}

}  // namespace
