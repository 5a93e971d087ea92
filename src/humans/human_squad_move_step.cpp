// A squad's tick of the unit movement: the unit's own interpolation with the members turned,
// carried along and put on the ground at their own points, and its answer to being pushed.
#include "humans/human.h"
#include "humans/human_squad.h"

namespace {

constexpr i16 kPushedSpeedDistance = 512;
// Members walk on foot: height and slope like a wheeled body, never raised or lowered.
constexpr i32 kMemberMovementClass = 1;

}  // namespace

bool CHumanSquad::HasLivingMember() {
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (member && !member->IsDying()) return true;
  }
  return false;
}

i32 CHumanSquad::MovementStep() {
  // Members that all fell stay where they are until the squad is gone.
  if (!HasLivingMember()) return 1;
  if (stepDeltaX == 0 && stepDeltaY == 0 && stepCountdown > 0) {
    i32 remaining = stepCountdown;
    const i32 more = TurnOnTheSpot(stepEndDir, &remaining);
    stepCountdown = u16(remaining);
    return more;
  }
  if (stepCountdown == 0) return 0;
  const CMapPos before = position;
  if (--stepCountdown == 0) {
    ArriveAtStepEnd();
    SetMembersDirection(stepEndDir);
    CarryMembers(before, position);
    SlowDownAfterStep(stepDeltaX, stepDeltaY);
    return 0;
  }
  const u8 startFacing = angles.values[0];
  const i32 left = stepCountdown;
  MoveAlongStep(left);
  CarryMembers(before, position);
  AdvanceFrameAndLean(left, startFacing);
  SettleOnTerrain();
  return 1;
}

void CHumanSquad::ReactToPush() {
  if (!(flags & kUnitMoving)) {
    dashRequested = 1;
    return;
  }
  startSpeedLeft = kPushedSpeedDistance;
  SetMembersDirection(u8(GetDirection()));
}

void CHumanSquad::SettleOnTerrain() {
  CUnit::SettleOnTerrain();
  PlaceMembersOnTerrain();
}

i32 CHumanSquad::FitToGround() {
  const i32 height = CUnit::FitToGround();
  PlaceMembersOnTerrain();
  return height;
}

void CHumanSquad::PlaceMembersOnTerrain() {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) PlaceMemberOnTerrain(member);
}

void CHumanSquad::PlaceMemberOnTerrain(CHuman* member) {
  if (!member) return;
  CMapPos at{u16(position.x + member->mountOffset.x), u16(position.y + member->mountOffset.y),
             position.z};
  CByte3 tilt = member->angles;
  tilt.values[0] = member->GetLocalDirection();
  ConformToTerrain(at, tilt, kMemberMovementClass, 1, crawling ? 0 : 1, member->GetMesh(0));
  const i32 z = i32(at.z) - i32(position.z);
  if (crawling)
    member->SetMountHeightAndAngles(z, tilt);
  else
    member->SetMountHeight(z);
}
