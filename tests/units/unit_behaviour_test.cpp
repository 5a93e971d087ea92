// The unit's tick: states without a driver, the interpolation of a segment with its long-segment
// cut, the rotor animation, the curve set, and the tear-out of a failed unit.
#include <gtest/gtest.h>

#include "units/movement_curves.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Places units on the test world, sets their flags, step fields or animation speed by hand and
// runs the tick functions directly, so the result of a single call can be checked. The curve test
// needs no unit and reads the point table alone. The Rotor record is added to the fixture's Tank
// and Copter for the animation test.
class UnitBehaviourTest : public UnitTest {
 protected:
  UnitBehaviourTest() {
    LoadUnitRecords({UnitRecordOf("Rotor", kGroundMovement | kAnimRotor)});
  }
};

// Covers both sides of BehaveWithoutDriver: ten calls leave the wait counter at 5, yet a segment
// already under way is carried to its end, after which the unit is idle.
TEST_F(UnitBehaviourTest, WithoutADriverTheWaitIsFrozenAndAMovementFinishes) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  unit->crewFlags |= kCrewCanDrive;
  unit->Wait(5);
  ASSERT_EQ(unit->GetState(), kStateWaiting);
  unit->crewFlags &= ~kCrewCanDrive;
  for (i32 tick = 0; tick < 10; ++tick) EXPECT_EQ(unit->BehaveWithoutDriver(), 1);
  EXPECT_EQ(unit->GetWaitCounter(), 5);

  unit->SetState(kUnitStateMoving);
  unit->flags |= kUnitMoving;
  // A two-tick segment written by hand. The unit starts at the centre of cell 10, x = 10 * 256 +
  // 128 = 2688, and must end at 2944. The delta of 256 covers the whole segment, so the first tick
  // adds half of it and gives 2816.
  unit->stepDuration = unit->stepCountdown = 2;
  unit->stepEndX = u16(11 << 8 | 128);
  unit->stepEndY = unit->position.y;
  unit->stepDeltaX = 256;
  unit->stepCurve = kStraightCurve;
  EXPECT_EQ(unit->BehaveWithoutDriver(), 1);
  EXPECT_EQ(unit->position.x, (10 << 8) + 256) << "halfway";
  EXPECT_EQ(unit->BehaveWithoutDriver(), 1);
  EXPECT_EQ(unit->position.x, 11 << 8 | 128);
  EXPECT_EQ(unit->GetState(), kStateIdle) << "the movement ended";
  EXPECT_FALSE(unit->flags & kUnitMoving);
}

TEST_F(UnitBehaviourTest, ALongSegmentIsCutOnItsTwoHundredAndFirstTick) {
  CUnit* unit = Place("Tank", &red, 20, 20);
  CUnit* partner = Place("Tank", &red, 21, 20);
  unit->stepDuration = unit->stepCountdown = 4000;
  unit->stepEndX = unit->position.x;
  unit->stepEndY = unit->position.y;
  unit->stepCurve = kStraightCurve;
  unit->flags |= kUnitWaiting;
  // The low four bits hold the direction waited for, here 1 for east, and the high four the
  // direction of a waiter. The partner's 3 points back west. Both ends must be undone together, so
  // the cut also has to reset the partner's high bits to 15.
  unit->waitDirs = u8(kNoWaitDir << 4 | 1);  // waits for the unit east of it
  partner->waitDirs = u8(3 << 4 | kNoWaitDir);
  // With 4000 ticks to go, the countdown cannot run down to 1 by itself within 200 ticks, so the 1
  // seen on tick 201 comes from the cut.
  for (i32 tick = 1; tick <= 200; ++tick) {
    ASSERT_EQ(unit->AdvanceStep(), 1) << tick;
    ASSERT_GT(unit->stepCountdown, 1) << tick;
  }
  EXPECT_EQ(unit->AdvanceStep(), 1);
  EXPECT_EQ(unit->stepCountdown, 1) << "cut on tick 201";
  EXPECT_FALSE(unit->flags & kUnitWaiting);
  EXPECT_EQ(partner->waitDirs >> 4, 15);
  EXPECT_EQ(unit->AdvanceStep(), 0) << "the next tick ends at the segment's end";
}

TEST_F(UnitBehaviourTest, RotorSpeedSetsPoseAndPhase) {
  struct Case {
    u16 speed;
    u16 pose;
    u8 phaseStep;
  };
  // The phase after one tick equals the speed divided by 6, rounded down: 100 gives 16 and 109
  // gives 18. A new unit is placed for each case because the phase is compared as a total from
  // zero.
  const Case cases[] = {{100, 16, 16}, {109, 24, 18}, {90, 8, 15}, {84, 0, 14}};
  for (const Case& c : cases) {
    CUnit* unit = Place("Rotor", &red, 30, 30);
    unit->crewFlags |= kCrewCanDrive;
    unit->animSpeed = c.speed;
    unit->stepEndPose = c.speed;  // the speed it holds
    EXPECT_EQ(unit->Behave(), 1);
    EXPECT_EQ(unit->animationFrame, c.pose) << c.speed;
    EXPECT_EQ(unit->animPhase, c.phaseStep) << c.speed;
    unit->Remove(1, nullptr);
  }
}

TEST_F(UnitBehaviourTest, CurvesRunBetweenTheirEnds) {
  struct End {
    i32 shape;
    i32 index;
    i8 dx, dy;
    u8 facing;
  };
  // Indices 0, 23 and 46 are the start, middle and end of a curve. Facing is a byte angle with 64
  // to a quarter turn, so shape 3 swings from 128 through 96 to 64.
  const End ends[] = {{0, 0, 0, -125, 125}, {0, 46, 126, -126, 33}, {1, 23, 0, -80, 64},
                      {3, 0, 0, -124, 128}, {3, 23, 36, -36, 96},  {3, 46, 124, 0, 64},
                      {8, 0, 0, -1, 0},     {8, 46, 0, -125, 0},   {9, 46, 124, -124, 32}};
  for (const End& e : ends) {
    const CCurvePoint p = GetCurvePoint(e.shape, e.index);
    EXPECT_EQ(p.dx, e.dx) << e.shape << ":" << e.index;
    EXPECT_EQ(p.dy, e.dy) << e.shape << ":" << e.index;
    EXPECT_EQ(p.facing, e.facing) << e.shape << ":" << e.index;
  }
  // Placing a point for direction 1 turns it a quarter clockwise: (0, -125) facing 0 becomes (125,
  // 0) facing 64.
  const CCurvePoint east = PlaceCurvePoint(GetCurvePoint(8, 46), 1);
  EXPECT_EQ(east.dx, 125);
  EXPECT_EQ(east.dy, 0);
  EXPECT_EQ(east.facing, 64);
}

TEST_F(UnitBehaviourTest, TearOutLeavesNoMarkListEntryOrGridEntry) {
  CUnit* unit = Place("Tank", &red, 8, 8);
  // Placement has already reported the unit to its owner, so the log is emptied to leave just the
  // removal.
  red.calls.clear();
  unit->TearOut();
  EXPECT_EQ(Occupancy(8, 8), 0u);
  EXPECT_EQ(red.calls, (std::vector<RecordingOwner::Call>{{'-', 1}}));
  EXPECT_FALSE(unit->flags & (kUnitListed | kFlagActive | kUnitOnMap));
  EXPECT_EQ(ListSize(2, 2), 0);
}

}  // namespace
