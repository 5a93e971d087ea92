// Members walking inside their squad: turning before stepping, the step length, detours,
// the fallen, side shifts and passages.
#include <gtest/gtest.h>

#include "human_fixture.h"

namespace {

using namespace testing_support;

// Drives single humans and a pair through WalkToPoint, WalkStep and FollowSquad and checks the
// mount offset, which is a member's position relative to its squad. A walk sets a target and
// perhaps a detour point; the steps that follow turn the human, move it and end in the idle pose.
// Directions divide the circle into 256, with 0 towards negative y and 64 towards positive x. The
// Stroller's even step of 50 keeps the expected positions simple.
class HumanWalkTest : public HumanTest {
 protected:
  HumanWalkTest() {
    ParRecord stroller = SoldierRecord("Stroller", 0);
    LoadHumans({SoldierRecord("Soldier"), stroller, SquadRecord("Pair", {"Soldier", "Soldier"})});
  }
};

TEST_F(HumanWalkTest, ATurnOfMoreThanFiveDoesNotMoveOnTheTickItEnds) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(0, 0, 0, 0, 0, 0);
  human->WalkToPoint(CMapPos{1000, 0, 0});  // bearing 64
  EXPECT_EQ(human->WalkStep(0), 1);
  EXPECT_EQ(human->GetLocalDirection(), 64);
  EXPECT_EQ(human->mountOffset.x, 0) << "turned 64, no step yet";
  EXPECT_EQ(human->WalkStep(0), 1);
  EXPECT_GT(human->mountOffset.x, 0);

  // 60 is within five of the bearing 64, so the turn does not cost the human its step.
  human->SetPlacement(0, 0, 0, 60);  // four off: turn and step together
  human->WalkStep(0);
  EXPECT_GT(human->mountOffset.x, 0);
}

TEST_F(HumanWalkTest, StepLengthFollowsTheRecord) {
  struct Case {
    const char* record;
    u32 lying;
    i32 step;
  };
  // Soldier: a walk-cycle base of 27 standing and 20 lying, start speed 10: 384 / 27 and 384 / 20.
  const Case cases[] = {{"Stroller", 0, 50}, {"Stroller", 1, 50}, {"Soldier", 0, 14}, {"Soldier", 1, 19}};
  // The quotients are rounded down: 384 / 27 is 14 and 384 / 20 is 19. The Stroller takes 50 in
  // either posture.
  for (const Case& c : cases) {
    CRefPtr<CHuman> human = MakeHuman(c.record);
    human->lying = c.lying;
    EXPECT_EQ(human->GetWalkStep(), c.step) << c.record << " " << c.lying;
  }
  CRefPtr<CHuman> human = MakeHuman("Stroller");
  // Already facing 64, the human needs no turn and the first tick is a full step.
  human->JoinFormation(0, 0, 64, 0, 0, 0);
  human->WalkToPoint(CMapPos{200, 0, 0});
  human->WalkStep(0);
  EXPECT_EQ(human->mountOffset.x, 50);
}

TEST_F(HumanWalkTest, ANearDetourIsSkippedAtOnce) {
  CRefPtr<CHuman> human = MakeHuman("Stroller");
  human->JoinFormation(0, 0, 64, 0, 0, 0);
  human->moveTarget = CMapPos{200, 0, 0};
  // The z of a detour point is no height but marks the detour as set. This one is 20 away, less
  // than a step of 50, so it is dropped and the same tick goes on towards the target: x ends at
  // 50, not at 20.
  human->detourPoint = CMapPos{20, 0, 1};
  human->lifeState = kPhaseToPoint;
  EXPECT_EQ(human->WalkStep(0), 1);
  EXPECT_EQ(human->detourPoint.z, 0);
  EXPECT_EQ(human->mountOffset.x, 50) << "the full step towards the target";
  EXPECT_EQ(human->mountOffset.y, 0);
}

TEST_F(HumanWalkTest, ArrivalStopsAndIdles) {
  CRefPtr<CHuman> human = MakeHuman("Stroller");
  human->JoinFormation(0, 0, 64, 0, 0, 0);
  // The target is nearer than one step of 50, so the human lands on it exactly, height included,
  // and does not overshoot.
  human->WalkToPoint(CMapPos{30, 0, 5});
  EXPECT_EQ(human->WalkStep(1), 0);
  EXPECT_EQ(human->mountOffset, (CMapPos{30, 0, 5}));
  EXPECT_EQ(human->lifeState, kPhaseIdlePose);
}

TEST_F(HumanWalkTest, AComradeInTheWayIsPassedOnTheOtherSide) {
  CHumanSquad* squad = Create<CHumanSquad>("Pair", &red);
  CHuman* walker = static_cast<CHuman*>(squad->GetCrewHuman(0));
  CHuman* comrade = static_cast<CHuman*>(squad->GetCrewHuman(1));
  walker->SetMountXY(0, 0);
  comrade->SetMountXY(5, -100);
  walker->WalkToPoint(CMapPos{0, u16(-200), 0});
  EXPECT_EQ(walker->detourPoint, (CMapPos{21, u16(-100), 1})) << "half way, a side step off the line";
  comrade->SetMountXY(40, -100);
  // Clearing z drops the detour of the previous walk, which could otherwise pass for a new one.
  walker->detourPoint.z = 0;
  walker->WalkToPoint(CMapPos{0, u16(-200), 0});
  EXPECT_EQ(walker->detourPoint.z, 0) << "far enough aside";
  comrade->SetMountXY(5, 50);
  walker->detourPoint.z = 0;
  walker->WalkToPoint(CMapPos{0, u16(-200), 0});
  EXPECT_EQ(walker->detourPoint.z, 0) << "behind the walker";
  // Again 5 off the line and half way, so nothing but the scattering can explain the missing
  // detour.
  comrade->SetMountXY(-5, -100);
  comrade->Scatter(0);
  walker->detourPoint.z = 0;
  walker->WalkToPoint(CMapPos{0, u16(-200), 0});
  EXPECT_EQ(walker->detourPoint.z, 0) << "a scattered comrade is no obstacle";
}

TEST_F(HumanWalkTest, ADyingMemberStaysWhereItFell) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(1, 0, 0, -1, 0, 0);
  const CMapPos before = human->mountOffset;
  human->Die();
  // The squad moves by (10, -5), and the fallen member's offset changes by (-10, 5). The sum of
  // both, its place in the world, stays the same.
  human->FollowSquad(CMapPos{1000, 1000, 0}, CMapPos{1010, 995, 0});
  EXPECT_EQ(human->mountOffset.x, u16(before.x - 10));
  EXPECT_EQ(human->mountOffset.y, u16(before.y + 5));
}

TEST_F(HumanWalkTest, ALivingMemberDriftsBackToItsPlace) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(1, 0, 0, -80, 10, 0);  // place 1 is (-85, 5)
  // Both axes are 5 off and close by 3, giving -83 and 7. The next call finds x just 2 away and
  // sets it to -85.
  human->FollowSquad(CMapPos{}, CMapPos{});
  EXPECT_EQ(i16(human->mountOffset.x), -83);
  EXPECT_EQ(i16(human->mountOffset.y), 7);
  human->FollowSquad(CMapPos{}, CMapPos{});
  EXPECT_EQ(i16(human->mountOffset.x), -85) << "closer than 4 snaps";
}

TEST_F(HumanWalkTest, APassageNarrowsTheAxisThatIsNarrowEnough) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(6, 0, 0, -1, 0, 0);  // place 6 is (5, 85)
  // The first extent, 240, is too wide to matter, so the second one, 100, picks axis 2 with a
  // limit of 45. Place 6 lies at 85 on that axis, beyond the limit.
  human->SetPassage(1, 240, 100);
  EXPECT_EQ(human->passageAxis, 2);
  EXPECT_EQ(human->passageLimit, 45);
  EXPECT_TRUE(human->shiftFlags & 2);
  human->SetPassage(0, 0, 0);
  EXPECT_EQ(human->passageAxis, 0);
  EXPECT_EQ(human->returnDelay, 10);

  CRefPtr<CHuman> leader = MakeHuman("Soldier");
  leader->JoinFormation(3, 0, 0, -1, 0, 0);  // place 3 is (-8, -81)
  // With both extents at 100, axis 1 is the one taken.
  leader->SetPassage(1, 100, 100);
  EXPECT_EQ(leader->passageAxis, 1);
  EXPECT_EQ(leader->passageLimit, 45);
}

TEST_F(HumanWalkTest, ShiftsMoveTheTargetSidewaysOfTheDirection) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  human->JoinFormation(0, 0, 0, -1, 0, 0);  // facing -y: a shift moves along x
  human->ShiftBy(1);
  EXPECT_EQ(human->shiftRequest, 35);
  // Place 0 is (4, -4), so a shift of 35 gives x 39 and leaves y alone.
  EXPECT_EQ(i16(human->moveTarget.x), 4 + 35);
  EXPECT_EQ(i16(human->moveTarget.y), -4);
  human->SetSideShift(0);
  EXPECT_EQ(human->returnDelay, 10);
  EXPECT_EQ(human->shiftRequest, 0);
}

}  // namespace
