// A human walking inside its squad: to its place, around comrades, to a point, following the
// squad's steps, stepping aside and narrowing into a passage.
#include "core/direction_math.h"
#include "core/random.h"
#include "core/trace_log.h"
#include "gamedata/cell_distance.h"
#include "objects/owned_object.h"
#include "humans/human.h"

namespace {

// Moves a human by changing mountOffset, its place relative to the squad. The walk orders set a
// phase, plan a detour and start the walk cycle; WalkStep then advances by one step per call,
// through detourPoint first while that is pending, then to moveTarget. FollowSquad moves it by
// small drifts instead, home to formationPos or to the sideways target that ComputeShift leaves in
// moveTarget. Both ways share moveTarget, so setting a shift also cancels a pending detour.
constexpr i32 kSideStep = 21;
constexpr i32 kShiftUnit = 35;
constexpr i32 kDriftStep = 3;
constexpr i32 kReturnDelay = 10;

i32 Near(i32 value, float entry) { return RoundedTableProduct(value, entry); }

i32 RandomSide() { return (RandomDraw(kRandomHumans) & 1) ? kSideStep : -kSideStep; }

// Moves value towards goal by the drift step; equal once closer than 4.
u16 Drift(u16 value, u16 goal) {
  // The i16 cast takes the short way across the 16-bit wrap: from 65530 to 4, d is 10 and the
  // value rises to 65533.
  const i32 d = i16(u16(goal - value));
  if (d > -4 && d < 4) return goal;
  return u16(value + (d > 0 ? kDriftStep : -kDriftStep));
}

}  // namespace

i32 CHuman::GetWalkStep() {
  const u32 first = RecordValue(*this, kHumanValueFirstStep);
  if (first == 0) return 50;
  u32 speed = RecordValue(*this, kHumanValueStartSpeed);
  if (speed == 0) {
    static bool told = false;
    if (!told) WriteTraceLog("Human record %d with a start speed of 0: taken as 1\n", recordId);
    told = true;
    speed = 1;
  }
  // A larger record step gives a shorter walk step: 40 at speed 10 makes v 40 and the result 384 /
  // 40 = 9.
  const i32 v = i32(i64(lying ? first : RecordValue(*this, kHumanValueStandingStep)) * 10 / speed);
  return v < 1 ? 50 : 384 / v;
}

void CHuman::ReturnToPlace() {
  if (lifeState == kPhaseDying) return;
  moveTarget = formationPos;
  lifeState = kPhaseReturning;
  PlanDetour();
  StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, true);
}

void CHuman::ReturnAroundComrades() {
  if (lifeState == kPhaseDying) return;
  // moveTarget stays as it was, so the detour is planned towards the target set last.
  lifeState = kPhaseDetouring;
  PlanDetour();
  StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, true);
}

void CHuman::WalkToPoint(const CMapPos& point) {
  if (lifeState == kPhaseDying) return;
  moveTarget = point;
  lifeState = kPhaseToPoint;
  PlanDetour();
  StartWalkCycle(lying ? kAnimCrawl : kAnimWalk, true);
}

void CHuman::Scatter(i32 flag) {
  if (lifeState == kPhaseDying) return;
  lifeState = kPhaseScattered;
  moveTarget = formationPos;
  if (!flag) return;
  const u8 a = u8(RandomDraw(kRandomHumans));
  const i32 r = RandomSide();
  moveTarget.x = u16(moveTarget.x + Near(r, Cosine(a)));
  moveTarget.y = u16(moveTarget.y + Near(r, Sine(a)));
}

i32 CHuman::WalkStep(i32 stopWhenArrived) {
  // detourPoint.z is no height here but the mark of a pending detour: PlanDetour sets it to 1,
  // passing the point clears it.
  bool detour = detourPoint.z != 0;
  CMapPos goal = detour ? detourPoint : moveTarget;
  auto arrive = [&]() {
    if (stopWhenArrived) StartIdle();
    return 0;
  };
  if (mountOffset.x == goal.x && mountOffset.y == goal.y) {
    if (!detour) return arrive();
    detourPoint.z = 0;
    detour = false;
    goal = moveTarget;
  }
  const u8 bearing = BearingOfDelta(i16(u16(goal.x - mountOffset.x)), i16(u16(goal.y - mountOffset.y)));
  if (GetLocalDirection() != bearing) {
    const u8 before = GetLocalDirection();
    if (!TurnTo(bearing, 64)) return 1;
    // A difference of more than 5 uses up the call on turning; a smaller one, such as 100 to 104,
    // walks on at once when TurnTo succeeds.
    const i32 turned = before > bearing ? before - bearing : bearing - before;
    if (turned > 5) return 1;
  }
  const i32 step = GetWalkStep();
  i32 dx = i16(u16(goal.x - mountOffset.x));
  i32 dy = i16(u16(goal.y - mountOffset.y));
  i32 dist = OctagonalDistance(dx, dy);
  if (dist <= step) {
    if (!detour) {
      mountOffset = goal;
      return arrive();
    }
    // The detour point is not stepped on exactly: within one step of it the human already heads
    // for moveTarget from where it stands.
    detourPoint.z = 0;
    goal = moveTarget;
    dx = i16(u16(goal.x - mountOffset.x));
    dy = i16(u16(goal.y - mountOffset.y));
    dist = OctagonalDistance(dx, dy);
  }
  // After a detour the target may be the very place reached, and a distance of 0 must not divide.
  // Multiplying first keeps small shares: dx 60, step 10 and dist 80 give 7, not 0.
  if (dist >= 1) {
    mountOffset.x = u16(mountOffset.x + dx * step / dist);
    mountOffset.y = u16(mountOffset.y + dy * step / dist);
  }
  StepWalkCycle();
  return 1;
}

void CHuman::PlanDetour() {
  const i32 cx = i16(mountOffset.x);
  const i32 cy = i16(mountOffset.y);
  const i32 tx = i16(moveTarget.x);
  const i32 ty = i16(moveTarget.y);
  const u8 b = BearingOfDelta(tx - cx, ty - cy);
  const u8 a = u8(-b);
  const float ca = Cosine(a);
  const float sa = Sine(a);
  // Turns points into the frame of the way: lateral is the distance sideways, along falls towards
  // the target. With bearing 0 along is y itself, so a way from y 40 to y 0 covers -11 to 51.
  auto lateral = [&](i32 x, i32 y) { return Near(x, ca) - Near(y, sa); };
  auto along = [&](i32 x, i32 y) { return Near(y, ca) + Near(x, sa); };
  const i32 curLateral = lateral(cx, cy);
  const i32 low = along(tx, ty) - 11;
  const i32 high = along(cx, cy) + 11;
  auto* owner = dynamic_cast<COwnedObject*>(ownerObject);
  bool blocked = false;
  i32 side = 0;
  for (i32 seat = 0; owner && seat < kCrewSeats && !blocked; ++seat) {
    auto* other = AsRealHuman(owner->GetCrewHuman(seat));
    if (!other || other == this || other->lifeState == kPhaseScattered) continue;
    // A comrade blocks with the place it stands on and with the one it belongs to.
    for (const CMapPos* at : {&other->mountOffset, &other->formationPos}) {
      const i32 x = i16(at->x);
      const i32 y = i16(at->y);
      const i32 l = along(x, y);
      if (l < low || l > high) continue;
      const i32 offset = lateral(x, y) - curLateral;
      if (offset > -12 && offset < 12) {
        blocked = true;
        side = offset;
        break;
      }
    }
  }
  if (!blocked) return;
  // The detour leads through the middle of the way, 21 units to one side; a comrade exactly in
  // line leaves the side to chance.
  const i32 s = side > 0 ? kSideStep : side < 0 ? -kSideStep : RandomSide();
  detourPoint.x = u16((tx + cx) / 2 + Near(s, Cosine(b)));
  detourPoint.y = u16((ty + cy) / 2 + Near(s, Sine(b)));
  detourPoint.z = 1;
}

void CHuman::FollowSquad(const CMapPos& oldPosition, const CMapPos& newPosition) {
  if (lifeState == kPhaseDying) {
    // Takes back the squad's step, so the dying human stays put on the map: a squad going from x
    // 100 to 108 turns offset 20 into 12.
    mountOffset.x = u16(mountOffset.x + oldPosition.x - newPosition.x);
    mountOffset.y = u16(mountOffset.y + oldPosition.y - newPosition.y);
    return;
  }
  StepWalkCycle();
  if (!shiftFlags) {
    // Once the last shift flag is gone, returnDelay still holds the shifted target for ten calls
    // before the drift home begins.
    if (i8(returnDelay) < 1) {
      mountOffset.x = Drift(mountOffset.x, formationPos.x);
      mountOffset.y = Drift(mountOffset.y, formationPos.y);
      return;
    }
    --returnDelay;
  }
  if (moveTarget.z != GetLocalDirection()) ComputeShift(shiftRequest);
  mountOffset.x = Drift(mountOffset.x, moveTarget.x);
  mountOffset.y = Drift(mountOffset.y, moveTarget.y);
}

void CHuman::ComputeShift(i32 s) {
  const u8 d = GetLocalDirection();
  const float c = Cosine(u8(-d));
  const float sn = Sine(u8(-d));
  const i32 fx = i16(formationPos.x);
  const i32 fy = i16(formationPos.y);
  // With no side asked for, the human goes to the side of its formation place where it already
  // stands.
  if (s == 0) {
    const i32 p = Near(i16(mountOffset.x) - fx, c);
    const i32 q = Near(i16(mountOffset.y) - fy, sn);
    s = p > q ? kSideStep : p < q ? -kSideStep : RandomSide();
  }
  if (passageAxis == 1 || passageAxis == 2) {
    const i32 f = passageAxis == 1 ? fx : fy;
    const i32 e = (shiftFlags & 1) ? kSideStep : 0;
    const i32 reach = f + s < 0 ? -(f + s) : f + s;
    if (reach >= passageLimit) {
      const i32 t = passageAxis == 1 ? Near(f, c) : -Near(f, sn);
      // Too close to the wall, the shift becomes the room left. Facing direction 0 with limit 40,
      // place 30 and bit 1 set, a shift of 21 would reach 51; room is 40 - 21 - 30 = -11, so the
      // human ends at 19.
      const i32 room = passageLimit - e - (f < 0 ? -f : f);
      s = t > 0 ? room : -room;
    }
  }
  sideOffset = i8(s);
  // z keeps the direction this target was computed for; FollowSquad computes it again when the
  // human faces another way.
  moveTarget = CMapPos{u16(fx + Near(s, c)), u16(fy - Near(s, sn)), d};
}

void CHuman::SetSideShift(i32 flag) {
  if (flag) {
    const bool already = (shiftFlags & 1) && moveTarget.z == GetLocalDirection();
    shiftFlags |= 1;
    if (!already) ComputeShift(0);
  } else {
    // The passage's bit 2 may still be set, and then the shift goes on in spite of the delay.
    if (shiftFlags) returnDelay = kReturnDelay;
    shiftFlags &= u8(~1);
  }
  shiftRequest = 0;
  detourPoint.z = 0;
}

void CHuman::ShiftBy(i32 n) {
  shiftFlags |= 1;
  // The request is kept so that a turn repeats the same shift; 0 would let ComputeShift pick the
  // side.
  shiftRequest = i8(kShiftUnit * n);
  ComputeShift(kShiftUnit * n);
  detourPoint.z = 0;
}

void CHuman::SetPassage(i32 flag, i32 widthX, i32 widthY) {
  if (!flag) {
    if (shiftFlags) returnDelay = kReturnDelay;
    passageAxis = 0;
    shiftFlags &= u8(~2);
    return;
  }
  i32 f = 0;
  if (widthX < 235 && formationPos.x != 0) {
    passageAxis = 1;
    // Half the width less 5: a passage 100 wide gives 45. ComputeShift reads axis and limit, so
    // they are set before it is called.
    passageLimit = u8(widthX / 2 - 5);
    f = i16(formationPos.x);
  } else if (widthY < 235 && formationPos.y != 0) {
    passageAxis = 2;
    passageLimit = u8(widthY / 2 - 5);
    f = i16(formationPos.y);
  } else {
    return;
  }
  const i32 reach = sideOffset + f < 0 ? -(sideOffset + f) : sideOffset + f;
  // A side shift that still fits inside the passage is kept as it is.
  if (!((shiftFlags & 1) && reach < passageLimit)) ComputeShift(0);
  shiftFlags |= 2;
}
