// The tick frame the flying routines share (remainingTicks, probing, hit filter, move, tail) and
// the steered routines: missiles turning towards a point or a tracked object.
#include "projectiles/projectile.h"

#include <cstdlib>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_probe.h"
#include "projectiles/shot_targets.h"

namespace {

// Steers shots by advancing the fixed-point position in fine, which has 8 fraction bits, and
// storing the result as the object's position only after ProbeAt lets the step through. Each
// routine first counts down the lifetime, then turns yaw16 and pitch16, whose byte angle sits in
// bits 16 to 23, and finally goes through SteerAndProbe. Homing and guided shots that lose their
// target change flightType or flightVariant and fly on under another routine in the same tick.
constexpr u16 kLevel0Ceiling = 0x1F7F;
constexpr i32 kSubCellMask = 0xFF80;
constexpr i32 kHalfTurn16 = 0x800000;

}  // namespace

// Drops the 8 fraction bits and reports a point off the map instead of letting the u16 casts wrap
// it. rawHeight keeps the value before both height limits, because a floor of 0 could not
// otherwise be told from a point below it.
CProjectile::CNewPoint CProjectile::NewPointFromFine() const {
  CNewPoint result;
  const i32 x = fine[0] >> 8;
  const i32 y = fine[1] >> 8;
  i32 z = fine[2] >> 8;
  result.rawHeight = z;
  if (z < 0) z = 0;
  // No level-0 height may run into the level bits.
  if (position.Layer() == 0 && z > kLevel0Ceiling) z = kLevel0Ceiling;
  result.outside = x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF || z > 0xFFFF;
  result.point = CMapPos{u16(x), u16(y), u16(z)};
  return result;
}

// The value before the decrement decides: a lifetime of 5 flies five ticks and ends on the sixth.
// A routine that gets false must return, as the end of flight has already run.
bool CProjectile::CountDownLifetime() {
  const i32 n = remainingTicks--;
  if (n > 0) return true;
  EndAtPosition();
  return false;
}

void CProjectile::EndAtPosition() {
  if (HasAreaFlag())
    Explode(nullptr, position, angles);
  else
    HitGround(position);
}

// Tracing is skipped while the shot stays inside the same 128-unit step on every axis. Moving x
// from 0x0170 to 0x0190 crosses from 0x0100 to 0x0180 and needs a trace; 0x0110 to 0x0170 does
// not. probeFlag forces a trace after a near miss of floor or solid.
bool CProjectile::NeedsProbe(const CMapPos& point) const {
  if (probeFlag) return true;
  return ((point.x ^ position.x) & kSubCellMask) || ((point.y ^ position.y) & kSubCellMask) ||
         ((point.z ^ position.z) & kSubCellMask);
}

// A null hit stops the flight under both filters. Without the arc filter the tracked target is
// tested before the ownership rules, so a shot aimed at an own unit still hits it, while other
// units of the shooter's player are flown through.
bool CProjectile::HitStopsFlight(CGeneric* hit, bool arcFilter) const {
  if (arcFilter) return hit != shooter.Get() || !hit;
  if (!hit || !shooter || hit == trackedTarget.Get()) return true;
  if (hit == shooter.Get()) return false;
  const bool ownUnit = IsOfClass(hit->GetClassId(), kClassUnit) &&
                       hit->GetPlayer() == shooter->GetPlayer();
  return !ownUnit;
}

// An answer with bit 2 set, or an answer of 0, ends the warnings; another answer is kept and the
// target is warned again at the next probe.
void CProjectile::WarnTarget() {
  if (!warningAnswer || !trackedTarget) return;
  const u8 answer = ::WarnOfIncoming(*trackedTarget, RecordField(kFieldWarningMode) & 3);
  warningAnswer = (answer & 2) ? 0 : answer;
}

bool CProjectile::ProbeAt(const CNewPoint& next, const CByte3& display, const CProbeRule& rule) {
  if (next.outside) {
    Remove(0, nullptr);
    return false;
  }
  // A guided shot with 255 units or less to go is traced on every tick, even within one 128-unit
  // step.
  const bool probe = NeedsProbe(next.point) || (rule.guided && distanceLeft <= 255);
  if (!probe) return true;
  if (rule.warn) WarnTarget();
  CObjectRef<CGeneric> hit;
  const i32 result =
      rule.guided
          ? TraceGuidedShotPath(next.point, hit, trackedTarget.Get(), shooter.Get(), Speed(),
                                rule.tolerance, 1)
          : TraceShotPath(next.point, hit, shooter.Get(), Speed(), rule.tolerance, 1);
  switch (result) {
    case kProbeFree: probeFlag = 0; return true;
    case kProbeNearFloor:
    case kProbeNearSolid: probeFlag = 1; return true;
    case kProbeHit: break;
    default: Remove(0, nullptr); return false;
  }
  if (!HitStopsFlight(hit.Get(), rule.arcFilter)) return true;
  // The shot is moved to the new point first, because the explosion and hit calls below take their
  // place from position.
  SetPosition(next.point, rule.stopWithStored ? angles : display, 3);
  // Under the arc filter the object met is not handed on, so the shot ends as a ground hit or as
  // an explosion without a direct victim.
  CGeneric* victim = rule.arcFilter ? nullptr : hit.Get();
  if (HasAreaFlag())
    Explode(victim, position, angles);
  else if (victim)
    HitObject(victim, position, angles);
  else
    HitGround(position);
  return false;
}

void CProjectile::MoveTo(const CMapPos& point, const CByte3& direction) {
  SetPosition(point, direction, 3);
  StepTail();
}

bool CProjectile::TurnTowards(u8 heading, bool chooseSide) {
  const i32 t = i32(heading) << 16;
  // Picks the shorter way round. From yaw 250 to heading 5 the difference is 245, more than half a
  // turn, so the yaw rises through 0 over 11 units. Without chooseSide the sign already in yawRate
  // stands.
  if (chooseSide) {
    const bool positive = (yaw16 < t && t - yaw16 < kHalfTurn16) ||
                          (yaw16 >= t && yaw16 - t > kHalfTurn16 - 1);
    yawRate = positive ? yawRateLimit : -yawRateLimit;
  }
  u32 d = u32(t - yaw16);
  if (d & 0x800000) d |= 0xFF000000u;
  if (std::abs(i32(d)) < std::abs(yawRate)) {
    yaw16 = t;
    return true;
  }
  yaw16 = (yaw16 + yawRate) & 0xFFFFFF;
  return false;
}

void CProjectile::VerticalStep(u8 p, CByte3& display) {
  // A straight shot climbs by its fixed velocity; otherwise the step follows the current pitch,
  // and the shown pitch is worked out from the step actually taken.
  if (straight) {
    fine[2] += velocity[2];
    display.values[1] = p;
  } else {
    const i32 dz = RndSin(pathSpeed, p);
    fine[2] += dz;
    display.values[1] = u8(Elevation(dz, horizontalSpeed));
  }
}

// Moves only fine, not position. Heading 0 points towards smaller y, hence the minus on the
// cosine.
CByte3 CProjectile::SteeredStep() {
  pitch16 -= pitchRate;
  const u8 a = u8(yaw16 >> 16);
  const u8 p = u8(pitch16 >> 16);
  fine[0] += RndSin(horizontalSpeed, a);
  fine[1] -= RndCos(horizontalSpeed, a);
  CByte3 display{{a, 0, 0}};
  VerticalStep(p, display);
  return display;
}

CProjectile::CProbeRule CProjectile::SteeredRule(const CByte3& display) const {
  CProbeRule rule;
  // The pitch byte is read as signed: climbing shots get a tolerance of 64, level and descending
  // ones 0.
  rule.tolerance = i8(display.values[1]) >= 1 ? 64 : 0;
  rule.warn = true;
  return rule;
}

void CProjectile::SteerAndProbe(const CByte3& display, const CProbeRule& rule) {
  const CNewPoint next = NewPointFromFine();
  if (ProbeAt(next, display, rule)) MoveTo(next.point, display);
}

void CProjectile::SteerToPointMotion() {
  CByte3 display;
  // Phase 1 turns until the heading is reached, phase 2 flies the aimed line, and phase 3 goes on
  // past the point with a frozen velocity.
  if (flightPhase == 1) {
    const u8 goal = Heading(i32(targetPoint.x) - position.x, i32(targetPoint.y) - position.y);
    if (TurnTowards(goal, false)) {
      flightPhase = 2;
      AimAtTargetPoint();
    }
    display = SteeredStep();
    distanceLeft -= pathSpeed >> 8;
  } else if (flightPhase == 2 && distanceLeft >= 0) {
    // One correction in the last third: with an initial distance of 3000 it happens once less than
    // 1000 is left.
    if (distanceLeft < initialDistance / 3 && reaimPending) {
      reaimPending = 0;
      AimAtTargetPoint();
    }
    pitch16 -= pitchRate;
    fine[0] += velocity[0];
    fine[1] += velocity[1];
    display = CByte3{{angles.values[0], 0, 0}};
    VerticalStep(u8(pitch16 >> 16), display);
    distanceLeft -= pathSpeed >> 8;
  } else {
    if (flightPhase == 2) {
      flightPhase = 3;
      velocity[2] = RndSin(pathSpeed, u8(pitch16 >> 16));
      angles.values[1] = u8(Elevation(velocity[2], horizontalSpeed));
    }
    for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis];
    display = CByte3{{angles.values[0], angles.values[1], 0}};
  }
  SteerAndProbe(display, SteeredRule(display));
}

void CProjectile::FlySteerToPoint() {
  if (CountDownLifetime()) SteerToPointMotion();
}

// Calls the motion directly, since the caller has already counted this tick's lifetime; going
// through FlySteerToPoint would count it twice.
void CProjectile::FallBackToPoint() {
  flightPhase = 1;
  flightVariant = 1;
  SelectFlightRoutine(flightType);
  SteerToPointMotion();
}

CByte3 CProjectile::HomeOnTarget() {
  if (--reaimCountdown < 1) {
    // The target's position is read again every 8 ticks for variant 2, every 4 for variant 3 and
    // otherwise every tick. In between, the shot keeps turning towards the last point read. The
    // caller must have made sure that trackedTarget is set.
    reaimCountdown = flightVariant == 2 ? 8 : flightVariant == 3 ? 4 : 1;
    trackedTarget->GetPositionFor(targetPart, &targetPoint);
    AimAtTargetPoint();
  }
  TurnTowards(Heading(i32(targetPoint.x) - position.x, i32(targetPoint.y) - position.y), true);
  return SteeredStep();
}

void CProjectile::FlyHoming() {
  if (!CountDownLifetime()) return;
  if (!trackedTarget || !trackedTarget->IsActive()) {
    CObjectRef<CMapObject> lost(trackedTarget.Get());
    trackedTarget.Reset(FindNewTarget(lost.Get()));
    if (!trackedTarget) {
      FallBackToPoint();
      return;
    }
    // HomeOnTarget decrements before testing, so 1 makes it read the new target's position in this
    // same tick.
    reaimCountdown = 1;
  }
  const CByte3 display = HomeOnTarget();
  SteerAndProbe(display, SteeredRule(display));
}

void CProjectile::FlyHomingOnInterceptor() {
  if (!CountDownLifetime()) return;
  distanceLeft -= pathSpeed >> 8;
  if (!trackedTarget || !trackedTarget->IsActive() || distanceLeft < 128) {
    trackedTarget.Release();
    // Set before FallBackToPoint, which selects the routine from flightType.
    flightType = 3;
    FallBackToPoint();
    return;
  }
  const CByte3 display = HomeOnTarget();
  CProbeRule rule;
  rule.warn = true;
  SteerAndProbe(display, rule);
}

void CProjectile::FlyGuided() {
  if (!CountDownLifetime()) return;
  if (!trackedTarget || !trackedTarget->IsActive()) {
    trackedTarget.Release();
    flightType = 14;
    SelectFlightRoutine(flightType);
    const u8 d = angles.values[0];
    velocity[0] = RndSin(horizontalSpeed, d);
    velocity[1] = -RndCos(horizontalSpeed, d);
    // A shot already descending at 10 units or steeper keeps its pitch; a flatter one noses down
    // by half a unit per tick.
    pitchRate = i8(angles.values[1]) <= -10 ? 0 : 0x8000;
    FreeDescentMotion();
    return;
  }
  trackedTarget->GetPositionFor(targetPart, &targetPoint);
  // While reaimCountdown runs, the goal is the shot's own heading, so it holds its course before
  // guidance begins.
  u8 goal = u8(yaw16 >> 16);
  if (reaimCountdown < 1) {
    AimAtTargetPoint();
    goal = Heading(i32(targetPoint.x) - position.x, i32(targetPoint.y) - position.y);
  } else {
    --reaimCountdown;
  }
  TurnTowards(goal, true);
  const CByte3 display = SteeredStep();
  CProbeRule rule;
  rule.guided = true;
  SteerAndProbe(display, rule);
}

void CProjectile::FreeDescentMotion() {
  pitch16 -= pitchRate;
  const u8 p = u8(pitch16 >> 16);
  // The descent stops steepening past 32 units. Starting from a pitch16 of 0 at half a unit per
  // tick, that is reached on the 65th tick, where the byte reads -33.
  if (i8(p) < -32) pitchRate = 0;
  fine[0] += velocity[0];
  fine[1] += velocity[1];
  const i32 dz = RndSin(pathSpeed, p);
  fine[2] += dz;
  velocity[2] = dz;
  const CByte3 display{{angles.values[0], u8(Elevation(dz, horizontalSpeed)), 0}};
  SteerAndProbe(display, CProbeRule{});
}

void CProjectile::FlyFreeDescent() {
  if (CountDownLifetime()) FreeDescentMotion();
}
