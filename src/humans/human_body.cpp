// Human postures, animations and body phases, advanced once a tick.
#include "core/random.h"
#include "humans/human.h"
#include "humans/human_squad.h"

namespace {

// Seat kinds 4..19: weapon slot (kind - 4) / 4, role (kind - 4) % 4.
i32 SeatRole(u8 posture) { return posture >= 4 && posture <= 19 ? (posture - 4) % 4 : -1; }

// The animation a seated human holds; -1 for none.
i32 SeatAnimation(u8 posture) {
  if (posture == 1 || posture == 20 || posture == 21) return kAnimSeatPlain;
  switch (SeatRole(posture)) {
    case 0:
    case 3:
      return kAnimSeatRole0;
    case 1:
      return kAnimSeatRole1;
    case 2:
      return kAnimSeatRole2;
    default:
      return -1;
  }
}

u32 Distance(u32 a, u32 b) { return a > b ? a - b : b - a; }

}  // namespace

u16 CHuman::GetPoseLimit() const {
  const CObjectMesh* mesh = GetMesh(0);
  const u16 count = mesh ? mesh->GetPoseCount() : 1;
  return count ? count : 1;
}

void CHuman::SetPose(u32 pose) {
  // A pose the mesh lacks is ignored and the frame stays; a step below 0 arrives as a huge
  // unsigned value and is refused the same way.
  if (pose < GetPoseLimit()) animationFrame = u16(pose);
}

void CHuman::StartAnimation(i32 k) {
  SetPose(animation.first[k]);
  animEnd = u16(animation.last[k]);
  // -1 marks a plain run of poses; StepWalkCycle reads it as a sign that no walk cycle is under
  // way.
  animPeriod = -1;
  animStep = animation.last[k] < animation.first[k] ? -1 : 1;
}

void CHuman::AdvanceAnimation() { SetPose(u32(i32(animationFrame) + animStep)); }

bool CHuman::AnimationEnded() const { return animationFrame == animEnd; }

void CHuman::StartIdleAnimation() {
  const u32 value = RandomDraw(kRandomHumans);
  // One draw serves both postures: 7 gives animation 9 lying and 1 standing.
  StartAnimation(lying ? i32(kAnimIdleLying + (value & 1)) : i32(value % 3));
}

// Here animEnd holds the first pose of the cycle and animStep counts calls, unlike in
// StartAnimation, where they are the last pose and the step direction. The period is the note
// times 100 over the base: note 20 and base 500 give 4 steps.
void CHuman::StartWalkCycle(i32 k, bool randomize) {
  animEnd = u16(animation.first[k]);
  SetPose(animation.first[k]);
  animSpan = u16(animation.last[k] - animation.first[k]);
  i32 note = 20;
  if (auto* squad = dynamic_cast<CHumanSquad*>(ownerObject)) note = i8(squad->movementNote);
  const u32 base = animation.walkBase[lying ? 1 : 0] ? animation.walkBase[lying ? 1 : 0] : 1;
  u16 period = u16(u32(note * 100) / base);
  // A period of 0 would break the remainder below, and one above 32767 turns negative as i16 and
  // could pass for the -1 mark; both become 1.
  animPeriod = i16(period ? period : 1);
  if (animPeriod <= 0) animPeriod = 1;
  animStep = randomize ? i16(i32(RandomDraw(kRandomHumans)) % animPeriod) : 0;
}

void CHuman::StepWalkCycle() {
  // SetLying during a walk starts a plain animation, so the next step lands here and begins the
  // cycle for the new posture.
  if (animPeriod == -1) {
    StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, true);
    return;
  }
  if (animStep == animPeriod) {
    StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, false);
    return;
  }
  ++animStep;
  // Spreads the span evenly over the period: with a span of 12 and a period of 20, step 5 shows
  // the first pose plus 3, and step 20 the last.
  SetPose(u32(animEnd + i32(animSpan) * animStep / (animPeriod ? animPeriod : 1)));
}

void CHuman::SetState(u8 posture) {
  CeaseFire();
  SnapToRest();
  ClearTilt();
  actionState = posture;
  lying = 0;
  if (lifeState == kPhaseDying || posture < 1 || posture > 21) return;
  if (posture == kHumanStanding || posture == kHumanLying) {
    lifeState = kPhasePostureSet;
    lying = posture == kHumanLying;
    StartAnimation(lying ? kAnimIdleLying : kAnimIdleStanding);
    return;
  }
  if (posture == 20 || posture == 21)
    lifeState = kPhasePassenger;
  else
    lifeState = SeatRole(posture) == 3 ? kPhaseSeatedRole3 : kPhaseSeated;
  StartAnimation(SeatAnimation(posture));
}

void CHuman::JoinFormation(i32 place, i32 lie, u8 direction, i32 x, i32 y, i32 z) {
  if (lifeState == kPhaseDying || place < 0 || place >= kFormationPlaces) return;
  lying = lie ? 1 : 0;
  formationPlace = i8(place);
  CeaseFire();
  SetLocalDirection(direction);
  ClearTilt();
  formationPos = CMapPos{u16(kFormationOffsets[place][0]), u16(kFormationOffsets[place][1]), 0};
  // An x of -1 puts the human straight on its place; any other value gives its present offset,
  // while formationPos still names the place.
  mountOffset = x == -1 ? formationPos : CMapPos{u16(x), u16(y), u16(z)};
  lifeState = kPhaseIdlePose;
  actionState = lying ? kHumanLying : kHumanStanding;
  StartIdleAnimation();
}

void CHuman::StartIdle() {
  if (lifeState == kPhaseDying) return;
  lifeState = kPhaseIdlePose;
  StartIdleAnimation();
}

void CHuman::NextIdleAnimation() {
  if (lifeState != kPhaseDying) StartIdleAnimation();
}

void CHuman::SetLying(i32 flag) {
  lying = flag ? 1 : 0;
  actionState = flag ? kHumanLying : kHumanStanding;
  switch (lifeState) {
    case kPhaseIdlePose:
    case kPhaseIdleAnimation:
      StartAnimation(flag ? kAnimLieDown : kAnimStandUp);
      lifeState = kPhaseIdleAnimation;
      break;
    case kPhaseMoving:
    case kPhaseReturning:
    case kPhaseScattered:
    case kPhaseDetouring:
    case kPhaseToPoint:
      StartAnimation(flag ? kAnimLieDown : kAnimStandUp);
      break;
    case kPhaseFiringStanding:
      StartAnimation(flag ? kAnimFireLying : kAnimFireStanding);
      break;
    default:
      break;
  }
}

void CHuman::StartMoving() {
  CeaseFire();
  if (lifeState == kPhaseDying) return;
  lifeState = kPhaseMoving;
  detourPoint.z = 0;
  StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, true);
}

i32 CHuman::TurnTo(u8 direction, i32 speed) {
  if (lifeState == kPhaseDying) return 1;
  const i32 s = speed < 0 ? -speed : speed;
  // As a signed byte the difference gives the shorter way round: from 250 to 10 it is 240, read as
  // -16, so the direction rises through 255 and wraps to 0.
  const i32 d = i8(u8(GetLocalDirection() - direction));
  if ((d < 0 ? -d : d) <= s) {
    SetLocalDirection(direction);
    return 1;
  }
  SetLocalDirection(u8(GetLocalDirection() + (d < 1 ? s : -s)));
  return 0;
}

void CHuman::Die() {
  hitPoints = 0;
  StartAnimation(kAnimDieLying);
  lifeState = kPhaseDying;
}

void CHuman::DieWithEffects() {
  RemoveEffects();
  SpawnDestructionEffects();
  StartAnimation(actionState == kHumanLying ? kAnimDieLying : kAnimDie);
  lifeState = kPhaseDying;
}

// With 40 poses in the mesh, frame 39 and a step of 1 count as finished even if animEnd is 45,
// since SetPose would refuse 40.
bool CHuman::IsDeadFinished() const {
  if (lifeState != kPhaseDying) return false;
  // A last pose the mesh does not have is never reached: the dying then ends where it stops.
  return AnimationEnded() || u32(i32(animationFrame) + animStep) >= GetPoseLimit() ||
         i32(animationFrame) + animStep < 0;
}

void CHuman::StartFiringDelay() {
  phaseTimer = 0;
  switch (lifeState) {
    case kPhaseIdlePose:
    case kPhaseIdleAnimation:
    case kPhaseFiringStanding:
      lifeState = kPhaseFiringStanding;
      break;
    case kPhasePostureSet:
    case kPhaseFiringLying:
      // The firing phase records where to return, not the posture: Tick sends this one back to
      // kPhasePostureSet, so a human stood up by SetState fires in it too, with the standing
      // animation.
      lifeState = kPhaseFiringLying;
      break;
    default:
      return;
  }
  if (actionState == kHumanStanding) {
    StartAnimation(kAnimFireStanding);
    // StartAnimation has put the frame on the first pose, so the timer is the number of poses up
    // to the firing pose: from 60 to 66 it is 6.
    phaseTimer = i32(Distance(animationFrame, animation.firePose[0]));
  } else if (actionState == kHumanLying) {
    StartAnimation(kAnimFireLying);
    phaseTimer = i32(Distance(animationFrame, animation.firePose[1]));
  }
}

i32 CHuman::StartSeatFiring() {
  if (lifeState != kPhaseSeated && lifeState != kPhaseSeatFiring) return 0;
  lifeState = kPhaseSeatFiring;
  const i32 role = SeatRole(actionState);
  // Posture 1 has no role: it enters the firing phase but keeps its present animation, and Tick
  // seats it again when that ends.
  if (role < 0 || role > 2) return 0;
  StartAnimation(kAnimSeatRole0 + role);
  return i32(Distance(animationFrame, animation.seatFirePose[role]));
}

i32 CHuman::RestartSeatAnimation() {
  const i32 role = SeatRole(actionState);
  if (actionState == 1)
    StartAnimation(kAnimSeatPlain);
  else if (role >= 0 && role <= 2)
    StartAnimation(kAnimSeatRole0 + role);
  return 1;
}

void CHuman::TickMountedPart() {
  if (mountedPart) mountedPart->Tick(0);
}

void CHuman::TickWeapon(u32 tickFlags) {
  if (IsPassive())
    TickMountedPart();
  else
    CWeaponOf<CObjectHuman>::Tick(tickFlags);
}

i32 CHuman::Tick(u32 tickFlags) {
  switch (lifeState) {
    case kPhaseIdlePose:
    case kPhasePostureSet:
      // The roll only while the weapon has nothing to do: the draw order is part of the game.
      if (fireState <= 1 && RandomDraw(kRandomHumans) % 50 == 0) {
        StartIdleAnimation();
        lifeState = kPhaseIdleAnimation;
      }
      TickWeapon(tickFlags);
      Regenerate(ownerObject);
      return 1;
    case kPhaseIdleAnimation:
      if (AnimationEnded()) {
        // A new animation is chosen, but kPhaseIdlePose does not advance it, so its first pose is
        // held until a later roll succeeds.
        StartIdleAnimation();
        lifeState = kPhaseIdlePose;
      } else {
        AdvanceAnimation();
      }
      TickWeapon(tickFlags);
      Regenerate(ownerObject);
      return 1;
    case kPhaseMoving:
    case kPhaseReturning:
    case kPhaseScattered:
    case kPhaseDetouring:
    case kPhaseToPoint:
      // Walking phases neither tick the weapon nor regenerate, and the pose is moved by
      // StepWalkCycle, not here.
      RemoveFinishedEffects();
      TickMountedPart();
      return 1;
    case kPhaseFiringStanding:
    case kPhaseFiringLying:
      if (AnimationEnded()) {
        if (fireState <= 1) StartIdleAnimation();
        lifeState = lifeState == kPhaseFiringStanding ? kPhaseIdlePose : kPhasePostureSet;
      } else {
        AdvanceAnimation();
      }
      TickWeapon(tickFlags);
      return 1;
    case kPhaseSeated:
    case kPhaseSeatedRole3:
    case kPhasePassenger:
      TickMountedPart();
      Regenerate(ownerObject);
      return 1;
    case kPhaseSeatFiring:
      if (!AnimationEnded()) {
        AdvanceAnimation();
        TickMountedPart();
        return 1;
      }
      // Rewinds to the first pose, which kPhaseSeated then holds, as it advances nothing.
      RestartSeatAnimation();
      lifeState = kPhaseSeated;
      TickMountedPart();
      return 1;
    case kPhaseDying:
      // Tested before the advance, so the last pose is reached in one tick and 0 follows in the
      // next.
      if (IsDeadFinished()) return 0;
      AdvanceAnimation();
      return 1;
    default:
      return 1;
  }
}
