// Postures, formation places and the body phases a human goes through tick by tick.
#include <gtest/gtest.h>

#include "human_fixture.h"

namespace {

using namespace testing_support;

class HumanBodyTest : public HumanTest {
 protected:
  HumanBodyTest() {
    ParRecord broken = AnimationRecord("Broken", 0, 0);
    // Each animation has a pair of fields, the first pair starting at field 2. Dying gets 95 and
    // 120 here, so it begins inside the mesh's poses and runs out of them.
    broken.fields[2 + 2 * kAnimDie] = Num(95);
    broken.fields[3 + 2 * kAnimDie] = Num(120);  // beyond the 100 poses of the mesh
    ParRecord fragile = SoldierRecord("Fragile");
    Link(fragile, 68, "Broken");
    LoadHumans({SoldierRecord("Soldier"), fragile}, {AnimationRecord("Moves"), broken});
  }
};

TEST_F(HumanBodyTest, SetStateChoosesPhaseAndAnimationByPosture) {
  struct Case {
    u8 posture;
    u8 phase;
    i32 animation;  // -1: the phase and pose stay
    u32 lying;
  };
  const Case cases[] = {
      {0, kPhaseIdlePose, -1, 0},  {1, kPhaseSeated, 16, 0},       {2, kPhasePostureSet, 0, 0},
      {3, kPhasePostureSet, 8, 1}, {4, kPhaseSeated, 13, 0},       {9, kPhaseSeated, 14, 0},
      {18, kPhaseSeated, 15, 0},   {11, kPhaseSeatedRole3, 13, 0}, {20, kPhasePassenger, 16, 0},
      {21, kPhasePassenger, 16, 0}, {22, kPhaseIdlePose, -1, 0},
  };
  // Animation n starts at pose 10 * n and ends 4 later, so animation 16 covers 160 to 164. The
  // mesh's 100 poses would not reach that far.
  body->poseCount = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.posture));
    CRefPtr<CHuman> human = MakeHuman("Soldier");
    // Both values are set to something SetState must change or keep visibly: lying drops to 0 for
    // each posture but 3, and pose 77 survives only in the rows marked -1.
    human->lying = 1;
    human->animationFrame = 77;
    human->SetState(c.posture);
    EXPECT_EQ(human->actionState, c.posture);
    EXPECT_EQ(human->lifeState, c.phase);
    EXPECT_EQ(human->lying, c.lying);
    EXPECT_EQ(human->animationFrame, c.animation < 0 ? 77 : 10 * c.animation);
    if (c.animation >= 0) {
      EXPECT_EQ(human->animEnd, 10 * c.animation + 4);
    }
  }
  CRefPtr<CHuman> dying = MakeHuman("Soldier");
  dying->Die();
  dying->SetState(2);
  EXPECT_EQ(dying->lifeState, kPhaseDying) << "nothing leads out of dying";
}

TEST_F(HumanBodyTest, JoinFormationTakesThePlaceOffsets) {
  const i16 expected[9][2] = {{4, -4},   {-85, 5}, {86, 4},   {-8, -81}, {-65, -70},
                              {68, -67}, {5, 85},  {-65, 72}, {68, 67}};
  for (i32 place = 0; place < 9; ++place) {
    CRefPtr<CHuman> human = MakeHuman("Soldier");
    // Odd places join lying down, even ones standing. Place 3 alone passes a mount offset, 1, 2,
    // 3; the -1 given for the others makes the mount offset equal to the formation place.
    human->JoinFormation(place, place & 1, 40, place == 3 ? 1 : -1, 2, 3);
    // Offsets are stored unsigned, so a negative one wraps: -4 is held as 65532. The expected
    // values take the same cast.
    EXPECT_EQ(human->formationPos, (CMapPos{u16(expected[place][0]), u16(expected[place][1]), 0}));
    EXPECT_EQ(human->mountOffset, place == 3 ? (CMapPos{1, 2, 3}) : human->formationPos);
    EXPECT_EQ(human->actionState, place & 1 ? kHumanLying : kHumanStanding);
    EXPECT_EQ(human->lifeState, kPhaseIdlePose);
    EXPECT_EQ(human->GetLocalDirection(), 40);
    EXPECT_EQ(human->formationPlace, place);
  }
}

TEST_F(HumanBodyTest, LyingDownStartsAnAnimationOnlyWhereThePhaseHasOne) {
  struct Case {
    u8 phase;
    u8 phaseAfter;
    u16 poseAfter;
  };
  // Poses 60 and 110 are the starts of animations 6 and 11 at ten poses each. A row that ends at 7
  // keeps the pose set before the call, so no animation was started.
  const Case cases[] = {
      {kPhaseIdlePose, kPhaseIdleAnimation, 60},  {kPhaseMoving, kPhaseMoving, 60},
      {kPhaseFiringStanding, kPhaseFiringStanding, 110}, {kPhasePostureSet, kPhasePostureSet, 7},
      {kPhaseFiringLying, kPhaseFiringLying, 7},
  };
  body->poseCount = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.phase));
    CRefPtr<CHuman> human = MakeHuman("Soldier");
    human->lifeState = c.phase;
    human->animationFrame = 7;
    human->SetLying(1);
    EXPECT_EQ(human->actionState, kHumanLying);
    EXPECT_EQ(human->lying, 1u);
    EXPECT_EQ(human->lifeState, c.phaseAfter);
    EXPECT_EQ(human->animationFrame, c.poseAfter);
  }
}

TEST_F(HumanBodyTest, TheDeadAnswerZeroOnceTheirDyingIsOver) {
  for (const char* record : {"Soldier", "Fragile"}) {
    SCOPED_TRACE(record);
    CRefPtr<CHuman> human = MakeHuman(record);
    human->DieWithEffects();
    // The count stops at 100 so that a human who never finishes dying fails the check instead of
    // hanging the test.
    i32 ticks = 0;
    while (human->Tick(0) && ticks < 100) ++ticks;
    EXPECT_LT(ticks, 100) << "a dying animation past the poses ends where it stops";
    EXPECT_TRUE(human->IsDeadFinished());
    EXPECT_EQ(human->Tick(0), 0);
    EXPECT_EQ(human->Tick(0), 0);
  }
}

TEST_F(HumanBodyTest, IdleRollsOnlyWhileTheWeaponHasNothingToDo) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(1, 0, 0, -1, 0, 0);
  // The bank's state changes with each draw, so an equal value after 200 ticks means that no idle
  // roll took place.
  const u32 before = randomBank[kRandomHumans];
  // The weapon's own cycle leaves state 3 without a target: hold it engaged at each tick.
  for (i32 i = 0; i < 200; ++i) {
    human->fireState = 3;
    human->Tick(0);
  }
  EXPECT_EQ(randomBank[kRandomHumans], before) << "no draw while engaged";
  EXPECT_EQ(human->lifeState, kPhaseIdlePose);
  human->fireState = 0;
  // The roll is random, so the idle animation may start at any tick; the loop ends as soon as the
  // phase changes and gives up after 400.
  for (i32 i = 0; i < 400 && human->lifeState == kPhaseIdlePose; ++i) human->Tick(0);
  EXPECT_EQ(human->lifeState, kPhaseIdleAnimation);
}

TEST_F(HumanBodyTest, AWalkCycleBaseOfZeroCountsAsOne) {
  CRefPtr<CHuman> human = MakeHuman("Fragile");
  // Fragile uses the Broken animation record, whose base is 0. The period is a division by that
  // base, so 0 has to be replaced by 1 before it.
  human->StartWalkCycle(kAnimWalk, false);
  EXPECT_EQ(human->animPeriod, 2000) << "20 x 100 over a base of 1";
  CRefPtr<CHuman> soldier = MakeHuman("Soldier");
  soldier->StartWalkCycle(kAnimWalk, false);
  EXPECT_EQ(soldier->animPeriod, 500);
  EXPECT_EQ(soldier->animSpan, 4);
  soldier->StepWalkCycle();
  EXPECT_EQ(soldier->animStep, 1);
}

}  // namespace
