// The fire cycle run by the weapon's tick: searching, turning and elevating onto the aim
// point, the pre-fire delay and the shot, continuous fire, the hold and the return to rest.
#include <algorithm>
#include <cstdlib>

#include "core/direction_math.h"
#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "objects/footprints.h"
#include "objects/owned_object.h"
#include "subobjects/weapon.h"
#include "subobjects/weapon_shots.h"

namespace {

// Measured against phaseTimer, which StepAimed and StepTurning raise by one each tick. StepTurning
// uses it alone; StepAimed adds a value from the weapon's record.
constexpr i32 kAimTimeOut = 150;
constexpr i32 kHoldAimTicks = 20;
// In direction units, 256 to the full circle, so 9 is about 13 degrees.
constexpr i32 kType6HeadingSlack = 9;

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// Within a quarter cell, the y side one wider.
bool MovedLittle(const CMapPos& a, const CMapPos& b) {
  return std::abs(i32(a.x) - b.x) < 64 && std::abs(i32(a.y) - b.y) < 65 && std::abs(i32(a.z) - b.z) < 64;
}

// Half a cell on x or z, one unit more on y. Only type 6 uses this coarse test; the other types
// re-aim as soon as MovedLittle fails.
bool MovedMuch(const CMapPos& a, const CMapPos& b) {
  return std::abs(i32(a.x) - b.x) > 127 || std::abs(i32(a.y) - b.y) > 128 || std::abs(i32(a.z) - b.z) > 127;
}

}  // namespace

// Runs one step of the state machine: 0 idle, 2 aimed, 3 pre-fire, 4 turning, 5 beam, 6 hold, 7
// return. An engagement moves between 4 and 2 until range, aim, reload and ammunition agree, then
// goes through 3 to the shot; a beam stays in 5 until it ends. State 1, set by ReturnToIdle when
// ammunition is short, has no step, so the weapon does not search while in it. The timers and the
// animation run in every state, but nothing runs when the base's tick answers 0.
template <class Face>
i32 CWeaponOf<Face>::Tick(u32 tickFlags) {
  if (!CSubObjectOf<Face>::Tick(tickFlags)) return 0;
  RemoveFinishedEffects();
  if (reloadTimer > 0) --reloadTimer;
  if (!ConsumesAmmo()) Regenerate();
  StepFiringAnimation();
  switch (fireState) {
    case 0: StepIdle(); break;
    case 2: StepAimed(); break;
    case 3: StepPreFire(); break;
    case 4: StepTurning(); break;
    case 5: StepBeam(); break;
    case 6: StepHold(); break;
    case 7: StepReturn(); break;
    default: break;
  }
  return 1;
}

// Never below 1, so that FrameCount() - 1 is a valid last frame even without a mesh.
template <class Face>
i32 CWeaponOf<Face>::FrameCount() {
  const CObjectMesh* mesh = this->GetMesh(0);
  const i32 count = mesh ? i32(mesh->GetFrameCount()) : 1;
  return count > 0 ? count : 1;
}

template <class Face>
void CWeaponOf<Face>::StepFiringAnimation() {
  // Bit 0 plays the animation once, bit 1 repeats it. With 4 frames it runs up to frame 3, goes
  // back to 0 on the next tick and stops there unless bit 1 is set.
  if (!firingAnimation) return;
  if (this->animationFrame < FrameCount() - 1) {
    ++this->animationFrame;
    return;
  }
  this->animationFrame = 0;
  if (!(firingAnimation & 2)) firingAnimation = 0;
}

template <class Face>
bool CWeaponOf<Face>::MayFireAtWill() {
  CGeneric* carrier = this->ownerObject;
  // The class test must come before the cast below, because crewFlags exists only on owned
  // objects.
  if (holdFire || !carrier || !IsOfClass(carrier->GetClassId(), kClassOwnedObject)) return false;
  return (static_cast<COwnedObject*>(carrier)->crewFlags & kCrewHoldFire) == 0;
}

template <class Face>
void CWeaponOf<Face>::ReturnToIdle() {
  // Too little ammunition for one shot leads to state 1 instead of idle, which keeps the weapon
  // from searching for targets it cannot fire at.
  if (ConsumesAmmo() && ammo < shotCost) {
    fireState = 1;
    return;
  }
  stateTimer = 0;
  fireState = 0;
}

template <class Face>
void CWeaponOf<Face>::StepIdle() {
  if (MayFireAtWill()) SearchTarget();
}

// Gives up an engagement that took too long. The carrier is told while the target is still set;
// afterwards target is empty, so a caller that gets true must return at once.
template <class Face>
bool CWeaponOf<Face>::TimedOutAiming(i32 limit) {
  if (phaseTimer <= limit) return false;
  if (this->ownerObject) this->ownerObject->OnWeaponTargetEnded(this, 1);
  attackingPoint = 0;
  target.Reset(nullptr);
  fireState = 7;
  stateTimer = HoldPeriod();
  NotifyAimEnd();
  return true;
}

// A point attack cannot lose its target. For an object, false guarantees a live, non-null target,
// which both callers rely on when they call GetHitPoint right after. On true the target is already
// dropped and the weapon is in its hold.
template <class Face>
bool CWeaponOf<Face>::LostTarget() {
  if (attackingPoint) return false;
  CGeneric* object = target.Get();
  if (IsAlive(object) && IsEligible(object)) return false;
  if (this->ownerObject) this->ownerObject->OnWeaponTargetEnded(this, 0);
  target.Reset(nullptr);
  EnterHold();
  return true;
}

template <class Face>
void CWeaponOf<Face>::StepAimed() {
  if (OnBuilding() && target && SearchBetterTarget()) return;
  ++phaseTimer;
  // A reset to 10 lets ten ticks return here and does the work on the eleventh. Only phaseTimer
  // and a building's search for a better target run every tick.
  if (stateTimer-- > 0) return;
  stateTimer = kWeaponRecheckTicks;
  if (TimedOutAiming(i32(RecordValue(*this, kWeaponValueRegenTicks)) + kAimTimeOut)) return;
  if (LostTarget()) return;
  const CMapPos carrierPos = CarrierPosition();
  const u8 mountDirection = this->GetMountDirection();
  // An object's aim point is refreshed at each look; a point attack keeps the one it was given.
  if (!attackingPoint) hitSide = target->GetHitPoint(carrierPos, &aimPoint);
  const u32 type = GetWeaponType();
  const bool moves = (weaponFlags & (kWeaponTraverses | kWeaponElevates)) != 0;
  if (type == 6) {
    // The last* values change only when the weapon re-aims, so slow drift adds up against the old
    // reference until it passes the limit. Smaller changes only ask for a new range check.
    if (std::abs(i32(mountDirection) - lastCarrierHeading) > kType6HeadingSlack ||
        MovedMuch(carrierPos, lastCarrierPos)) {
      lastCarrierHeading = mountDirection;
      lastCarrierPos = carrierPos;
      lastAimPoint = aimPoint;
      stateTimer = kWeaponRecheckTicks;
      aimed = 0;
      fireState = 4;
      return;
    }
    if (!(carrierPos == lastCarrierPos) || !(aimPoint == lastAimPoint)) rangeDirty = 1;
  } else if (type == 7) {
    // Type 7 skips both the aim and the range test; reload and ammunition below still apply.
    rangeDirty = 0;
    aimed = 1;
    inRange = 1;
  } else if (!attackingPoint) {
    if (mountDirection == lastCarrierHeading && MovedLittle(carrierPos, lastCarrierPos) &&
        MovedLittle(aimPoint, lastAimPoint)) {
      if (!(carrierPos == lastCarrierPos) || !(aimPoint == lastAimPoint)) rangeDirty = 1;
    } else {
      lastCarrierHeading = mountDirection;
      lastCarrierPos = carrierPos;
      lastAimPoint = aimPoint;
      // A weapon that can neither turn nor elevate has nothing to re-aim, so only the range and
      // the line of fire are judged again.
      if (!moves) {
        lineHitsTarget = 0;
        rangeDirty = 1;
      } else {
        // One aiming step is tried at once. If it lands on the point the weapon stays in this
        // state and can fire in the same tick; otherwise StepTurning takes over.
        aimed = u32(AimAt(aimPoint));
        if (!aimed) {
          stateTimer = kWeaponRecheckTicks;
          fireState = 4;
          return;
        }
        rangeDirty = 1;
      }
    }
  } else if (mountDirection == lastCarrierHeading && MovedLittle(carrierPos, lastCarrierPos)) {
    if (!(carrierPos == lastCarrierPos)) rangeDirty = 1;
  } else {
    lastCarrierHeading = mountDirection;
    lastCarrierPos = carrierPos;
    if (moves) {
      stateTimer = kWeaponRecheckTicks;
      aimed = 0;
      fireState = 4;
      return;
    }
    lineHitsTarget = 0;
    rangeDirty = 1;
  }
  if (rangeDirty) {
    inRange = 0;
    // Targets on another layer are out of range at any distance. Both ends of the range count as
    // inside: with a fire range of 1024, GetShotRangeFine gives 1152, so 1152 is in range and 1153
    // is not.
    if (aimPoint.Layer() == carrierPos.Layer()) {
      const i32 distance = CycleDistance(carrierPos);
      inRange = distance <= GetShotRangeFine() && distance >= GetMinRange();
    }
    rangeDirty = 0;
  }
  if (inRange && aimed && reloadTimer < 1 && ammo >= shotCost) {
    // burstDelay falls once per look, not per tick, so a delay of 2 holds the shot back for about
    // 22 ticks.
    if (burstDelay > 0) {
      --burstDelay;
      return;
    }
    // From here phaseTimer changes meaning, from ticks spent aiming to ticks left before the shot.
    // phaseLength keeps the full delay.
    StartFiringDelay();
    phaseLength = i16(phaseTimer);
    fireState = 3;
  }
}

// Type 9 measures flat, to the aim point or the target's position, whichever is nearer.
template <class Face>
i32 CWeaponOf<Face>::CycleDistance(const CMapPos& from) {
  if (GetWeaponType() != 9)
    return OctagonalDistance3(std::abs(i32(aimPoint.x) - from.x), std::abs(i32(aimPoint.y) - from.y),
                              std::abs(i32(aimPoint.z) - from.z));
  // Height is left out on this path, so a type 9 weapon can have a target in range that lies far
  // above or below it.
  i32 distance = OctagonalDistance(i32(aimPoint.x) - from.x, i32(aimPoint.y) - from.y);
  if (!attackingPoint && target) {
    CMapPos at;
    target->GetWorldPosition(&at);
    distance = std::min(distance, OctagonalDistance(i32(at.x) - from.x, i32(at.y) - from.y));
  }
  return distance;
}

template <class Face>
void CWeaponOf<Face>::StepPreFire() {
  // A delay of 3 waits three ticks and fires on the fourth; a delay of 0 fires on the first tick
  // in this state.
  if (--phaseTimer >= 0) return;
  phaseTimer = 0;
  // Shoot receives phaseTimer by reference and stores the duration there when it starts a beam,
  // which StepBeam then counts down.
  AfterShot(Shoot(phaseTimer));
}

template <class Face>
void CWeaponOf<Face>::AfterShot(i32 result) {
  CGeneric* carrier = this->ownerObject;
  // A refused shot costs no ammunition and starts no reload. It contradicts a cached clear path,
  // so that cache entry loses its target. The carrier is told twice, with 1 while the target is
  // still set and with 0 once it is gone.
  if (result == kShotRefused) {
    if (pathCacheResult == kPathClear) pathCacheTarget.Reset(nullptr);
    if (carrier) carrier->OnWeaponTargetEnded(this, 1);
    shotsLeft = 0;
    target.Reset(nullptr);
    if (carrier) carrier->OnWeaponTargetEnded(this, 0);
    EnterHold();
    return;
  }
  // -1 stands for no limit on the number of shots, so it must not be counted down.
  if (shotsLeft != -1) --shotsLeft;
  // Weapons that do not consume supply pay here too; Tick calls Regenerate for them.
  ammo -= shotCost;
  reloadTimer = GetReloadTime();
  // Frame-animated weapons are left out because AimAt uses their animationFrame as the progress of
  // raising the weapon.
  firingAnimation = (FrameCount() >= 2 && !(weaponFlags & kWeaponFrameAnimated)) ? 1 : 0;
  this->SetFlagByteStamped(1);
  // The flag is refreshed before ConsumesAmmo is asked, so a changed player setting already counts
  // for the reports below.
  SetUnlimitedAmmo(OwnerHasUnlimitedAmmo() ? 1 : 0);
  if (ConsumesAmmo() && carrier) {
    const i32 half = i32(RecordValue(*this, kWeaponValueMaxAmmo)) / 2;
    if (ammo < shotCost) {
      carrier->OnOutOfAmmo(this);
      carrier->RequestAmmoSupply(this);
    } else if (ammo <= half && ammo > half - shotCost) {
      carrier->OnAmmoLow(this);
    }
  }
  // FinishShot waits until StepBeam ends the beam, and the reload time set above is set again
  // there.
  if (result == kShotBeamStarted) {
    lastCarrierPos = CarrierPosition();
    lastAimPoint = lineHitSomething ? aimPoint : impactPoint;
    fireState = 5;
    return;
  }
  FinishShot();
}

// Takes an aiming step every tick but refreshes the target and its aim point only at each look, so
// between looks the weapon turns towards a slightly older point.
template <class Face>
void CWeaponOf<Face>::StepTurning() {
  if (OnBuilding() && target && SearchBetterTarget()) return;
  ++phaseTimer;
  if (stateTimer-- < 1) {
    stateTimer = kWeaponRecheckTicks;
    if (TimedOutAiming(kAimTimeOut)) return;
    if (!attackingPoint) {
      if (LostTarget()) return;
      lastCarrierPos = CarrierPosition();
      lastCarrierHeading = this->GetMountDirection();
      hitSide = target->GetHitPoint(lastCarrierPos, &aimPoint);
      lastAimPoint = aimPoint;
    }
  }
  if (!aimed) lineHitsTarget = 0;
  aimed = u32(AimAt(aimPoint));
  if (aimed) {
    inRange = 0;
    // A zero timer makes StepAimed do its full check on the very next tick, and rangeDirty makes
    // it measure the range afresh.
    stateTimer = 0;
    fireState = 2;
    rangeDirty = 1;
  }
}

// Cuts a running beam short: each live projectile is ended before the list is released. A beam
// that runs its full time only has its list released.
template <class Face>
void CWeaponOf<Face>::EndBeams() {
  for (i32 i = -1; NextLive(beamProjectiles, i);)
    weaponShots->EndBeam(*AsGeneric((*beamProjectiles)[i].Get()));
  ReleaseBeamProjectiles();
  firingAnimation = 0;
  this->animationFrame = 0;
}

template <class Face>
void CWeaponOf<Face>::StepBeam() {
  // A beam of duration n is followed for n ticks and finished on the next one. After this line
  // phaseTimer holds the ticks still unused.
  if (phaseTimer-- <= 0) {
    ReleaseBeamProjectiles();
    firingAnimation = 0;
    this->animationFrame = 0;
    reloadTimer = GetReloadTime();
    FinishShot();
    return;
  }
  const CMapPos carrierPos = CarrierPosition();
  const u8 mountDirection = this->GetMountDirection();
  bool mustMove = false;
  bool lineChanged = false;
  if (mountDirection != lastCarrierHeading) {
    lastCarrierHeading = mountDirection;
    aimed = 0;
  }
  if (!(carrierPos == lastCarrierPos)) {
    lastCarrierPos = carrierPos;
    inRange = 0;
    aimed = 0;
    lineHitsTarget = 0;
    mustMove = true;
  }
  CGeneric* met = lineHitObject.Get();
  // The beam follows the object its line met, which need not be the target.
  if (!attackingPoint && lineHitSomething && met) {
    if (!IsAlive(met)) {
      lineHitIsTarget = 0;
      // With the object dead the beam may keep burning at the last point, so range and aim are
      // taken as good. If that object was not the target, the test further down still ends the
      // beam.
      inRange = 1;
      aimed = 1;
      lineHitsTarget = 0;
      lineChanged = true;
    } else {
      met->GetPositionForSide(hitSide, &aimPoint);
      if (!(aimPoint == lastAimPoint)) {
        lastAimPoint = aimPoint;
        inRange = 0;
        aimed = 0;
        mustMove = true;
        lineHitsTarget = 0;
        lineChanged = true;
      }
    }
  }
  if (!inRange)
    inRange = OctagonalDistance3(std::abs(i32(aimPoint.x) - carrierPos.x), std::abs(i32(aimPoint.y) - carrierPos.y),
                                 std::abs(i32(aimPoint.z) - carrierPos.z)) <= GetShotRangeFine();
  // Must follow the range computation, which would otherwise overwrite it. Once an object in the
  // way moves or dies, the beam ends instead of following it any further.
  if (lineChanged && lineHitSomething && met != target.Get()) inRange = 0;
  // Only one aiming step is allowed per tick. If that step does not reach the point, the beam ends
  // below, so a target that moves faster than the weapon can follow breaks it.
  if (!aimed) aimed = u32(AimAt(aimPoint));
  if (!inRange || !aimed) {
    EndBeams();
    // The unused beam time is taken off the reload: a reload of 50 with 12 ticks left becomes 38,
    // and never less than 0.
    reloadTimer = std::max(GetReloadTime() - phaseTimer, 0);
    FinishShot();
    return;
  }
  if (!mustMove) return;
  // At least 1, because it is the divisor of the remainder below.
  const i32 barrels = std::max(barrelCount, 1);
  i32 k = 0;
  for (i32 i = -1; NextLive(beamProjectiles, i); ++k) {
    CGeneric& projectile = *AsGeneric((*beamProjectiles)[i].Get());
    CMapPos at;
    CByte3 turn;
    // Successive projectiles take successive barrels and wrap round: with 4 barrels, nextBarrel 1
    // and a cost of 2, the first gets barrel 3 and the second barrel 0.
    GetBarrelPoint((nextBarrel + shotCost + k) % barrels, &at, &turn, 1);
    weaponShots->MoveTo(projectile, at, turn);
    if (lineHitSomething) weaponShots->ReAim(projectile);
  }
}

template <class Face>
void CWeaponOf<Face>::StepHold() {
  if (!CanHoldAim()) ReturnToIdle();
  if (phaseTimer-- < 1) {
    fireState = 7;
    // The weapon goes on tracking the old aim point until 20 ticks are left, then stands still
    // until the return to rest begins.
    NotifyAimEnd();
  } else if (phaseTimer > kHoldAimTicks) {
    AimAt(aimPoint);
  }
  // Also runs on the tick that has just switched to the return, so a new target can be found
  // before the weapon starts to turn home.
  if (MayFireAtWill() && HasAmmoForShot()) SearchTarget();
}

template <class Face>
void CWeaponOf<Face>::StepReturn() {
  // A weapon that cannot hold its aim skips the turn home and becomes idle at once.
  if (!CanHoldAim() || TurnHome()) {
    ReturnToIdle();
    return;
  }
  if (MayFireAtWill() && HasAmmoForShot()) SearchTarget();
}

template <class Face>
void CWeaponOf<Face>::NotifyDestroyed(i32 reason, CObjectOwner* argument) {
  Disengage();
  CSubObjectOf<Face>::NotifyDestroyed(reason, argument);
}

// Rest elevation is the value nearest to level that the limits allow: 0, or the upper limit when
// it is below 0, or the lower limit when it is above 0. With a rate of 4 and 0 inside the limits,
// 10 goes to 6, then 2, then 0, and only that last step reports done.
template <class Face>
i32 CWeaponOf<Face>::TurnHome() {
  i32 done = 1;
  if (weaponFlags & kWeaponElevates) {
    const i32 s = this->elevationRate;
    const i32 high = this->upperElevation;
    const i32 low = this->lowerElevation;
    i32 e = i8(this->angles.values[1]);
    if (std::abs(e) < s) {
      e = high < 0 ? high : low > 0 ? low : 0;
    } else if (e < 0) {
      e += s;
      done = 0;
      if (e > high) e = high, done = 1;
    } else {
      e -= s;
      done = 0;
      if (e < low) e = low, done = 1;
    }
    this->angles.values[1] = u8(e);
  } else if (weaponFlags & kWeaponFrameAnimated) {
    // The raising animation is played backwards one frame per tick, and the elevation is cleared
    // only once frame 0 is reached.
    if (this->animationFrame != 0) {
      --this->animationFrame;
      done = 0;
    } else {
      this->angles.values[1] = 0;
    }
  }
  if (weaponFlags & kWeaponTraverses) {
    // Called before the results are combined, so that bearing and elevation turn home together
    // rather than one after the other.
    const i32 home = CSubObjectOf<Face>::TurnHome();
    done = done && home;
  }
  return done;
}

template <class Face>
void CWeaponOf<Face>::SetUnlimitedAmmo(i32 flag) {
  if (this->mountedPart)
    if (auto* part = dynamic_cast<CWeaponOf<CObjectWeapon>*>(this->mountedPart.Get())) part->SetUnlimitedAmmo(flag);
  if (flag) weaponFlags |= kWeaponUnlimitedAmmo;
  else weaponFlags &= u16(~kWeaponUnlimitedAmmo);
}

template <class Face>
void CWeaponOf<Face>::StartFiringDelay() {
  CObjectHuman* gunner = GetGunner();
  // An unmanned weapon has no delay and fires on its next tick.
  phaseTimer = gunner ? gunner->StartSeatFiring() : 0;
}

// Moves elevation and bearing by at most one step each and answers 1 only when both count as on
// the point. The current angles are read from barrel 0, and the new elevation is written back even
// when the bearing is still off.
template <class Face>
i32 CWeaponOf<Face>::AimAt(const CMapPos& point) {
  CMapPos from;
  CByte3 turn;
  GetBarrelPoint(0, &from, &turn, 0);
  const i32 c = i8(turn.values[1]);
  i32 elevation = c;
  i32 onElevation = 0;
  if (weaponFlags & kWeaponFrameAnimated) {
    // The elevation takes the record's fixed value only after the last frame has been shown; until
    // then the weapon does not count as aimed.
    if (this->animationFrame < FrameCount() - 1) {
      ++this->animationFrame;
    } else {
      elevation = i8(u8(RecordValue(*this, kWeaponValueFixedElevation)));
      onElevation = 1;
    }
  } else if (!(weaponFlags & kWeaponElevates)) {
    onElevation = 1;
  } else {
    const i32 wanted = ElevationOfRise(point.Height() - from.Height(),
                                       OctagonalDistance(i32(point.x) - from.x, i32(point.y) - from.y));
    const i32 s = this->elevationRate;
    const i32 high = this->upperElevation;
    const i32 low = this->lowerElevation;
    // How far the wanted elevation may lie beyond a limit while the weapon, stopped at that limit,
    // still counts as aimed. A record value of 10 gives 12: with an upper limit of 40, a wanted 50
    // is accepted and 53 is not.
    const i32 tolerance = i32(RecordValue(*this, kWeaponValueElevationLimit)) * 6 / 5;
    switch (GetWeaponType()) {
      case 1: case 13:
        if (std::abs(c - wanted) <= s) {
          elevation = Clamp(wanted, low, high);
          onElevation = 1;
        } else if (c < wanted) {
          elevation = c + s;
          if (elevation > high) elevation = high, onElevation = std::abs(high - wanted) <= tolerance;
        } else {
          elevation = c - s;
          if (elevation < low) elevation = low, onElevation = std::abs(low - wanted) <= tolerance;
        }
        break;
      case 2: case 3: case 6: case 7: {
        CGeneric* carrier = this->ownerObject;
        // On the direct path the goal is the wanted angle held inside the limits. For any other
        // arc the weapon goes to the end of its travel, the lower one on an aircraft and the upper
        // one elsewhere.
        const i32 goal = arc == 1 ? Clamp(wanted, low, high) : (carrier && carrier->IsAircraft()) ? low : high;
        if (std::abs(c - goal) < s) {
          elevation = Clamp(goal, low, high);
          onElevation = 1;
        } else if (c < goal) {
          elevation = c + s;
          if (elevation > high) elevation = high, onElevation = 1;
        } else {
          elevation = c - s;
          if (elevation < low) elevation = low, onElevation = 1;
        }
        break;
      }
      // Type 8 rises to its upper limit wherever the point is.
      case 8:
        if (c >= high) {
          onElevation = 1;
        } else {
          elevation = c + s;
          if (elevation >= high) elevation = high, onElevation = 1;
        }
        break;
      // An elevating weapon of a type without a case here never counts as on elevation, so a new
      // type needs its own case.
      default:
        break;
    }
  }
  this->angles.values[1] = u8(elevation);
  if (!(weaponFlags & kWeaponTraverses)) return onElevation;
  // The bearing is stepped even while the elevation is still off, so both close in at the same
  // time.
  const i32 onBearing = TraverseToward(turn.values[0], BearingOfDelta(i32(point.x) - from.x, i32(point.y) - from.y));
  return onElevation && onBearing;
}

template <class Face>
i32 CWeaponOf<Face>::TraverseToward(u8 current, u8 bearing) {
  const i32 s = this->turnRate;
  // Signed shortest difference, correct across the wrap of the byte: from 250 to 5 it is -11. With
  // a rate of 4 the direction goes 250, 254, 2 and then lands on 5.
  const i32 d = i8(u8(current - bearing));
  const u8 local = this->GetLocalDirection();
  if (this->fullCircle) {
    if (std::abs(d) <= s) {
      this->SetLocalDirection(u8(local + u8(bearing - current)));
      return 1;
    }
    this->SetLocalDirection(u8(local + (d < 1 ? s : -s)));
    return 0;
  }
  const u8 centre = u8(this->restDirection);
  const i32 halfWidth = this->turnRange;
  const auto limit = [&](i32 offset) { return u8(offset < 1 ? centre - halfWidth : centre + halfWidth); };
  if (std::abs(d) <= s) {
    u8 next = u8(local + u8(bearing - current));
    const i32 offset = i8(u8(next - centre));
    // A step that would pass the end of the arc stops at the end and still counts as on the
    // bearing.
    if (std::abs(offset) > halfWidth) next = limit(offset);
    this->SetLocalDirection(next);
    return 1;
  }
  // r is the present offset from the centre of the arc and x the offset wanted. The shortest way
  // may lead through the closed rear, so these signs pick the way through the centre. With r 50
  // and x -100, d wraps to -106 and alone would turn the weapon outwards; the negative x makes it
  // decrease instead.
  const i32 r = i8(u8(local - centre));
  const i32 x = i8(u8(r - current + bearing));
  bool decrease = false;
  if (r < 0) decrease = x < 0 && d > 0;
  else decrease = x < 0 || d >= 1;
  const u8 next = u8(local + (decrease ? -s : s));
  const i32 offset = i8(u8(next - centre));
  if (std::abs(offset) <= halfWidth) {
    this->SetLocalDirection(next);
    return 0;
  }
  this->SetLocalDirection(u8(offset < 0 ? centre - halfWidth : centre + halfWidth));
  // The weapon is now at the end of its arc. It counts as on the bearing if that lies only a
  // little further out: a record value of 10 allows 12 units beyond the end.
  const i32 beyond = std::abs(i32(i8(u8(bearing - this->GetMountDirection() - centre)))) - halfWidth;
  return beyond <= i32(RecordValue(*this, kWeaponValueTraverseTolerance)) * 6 / 5 ? 1 : 0;
}

// Does at once what TurnHome does in steps, using the same rest elevation. States 1 and 5 are not
// changed to idle here, so a weapon that CeaseFire leaves short of ammunition stays that way.
template <class Face>
void CWeaponOf<Face>::SnapToRest() {
  CeaseFire();
  if (weaponFlags & kWeaponElevates) {
    const i32 high = this->upperElevation;
    const i32 low = this->lowerElevation;
    this->angles.values[1] = u8(high < 0 ? high : low > 0 ? low : 0);
  }
  if (weaponFlags & kWeaponFrameAnimated) this->animationFrame = 0;
  if (weaponFlags & kWeaponTraverses) this->SetLocalDirection(u8(this->homeDirection));
  if (fireState == 2 || fireState == 3 || fireState == 4 || fireState == 6 || fireState == 7) {
    stateTimer = 0;
    fireState = 0;
  }
}

template <class Face>
void CWeaponOf<Face>::RemoveEffectsIf(bool onlyFinished) {
  for (CRefPtr<CGeneric>& seat : this->innerSeats) {
    CGeneric* occupant = seat.Get();
    // The inner seats are not reserved for effects, so every other occupant must be left in place.
    if (!occupant || occupant->GetClassId() != kClassEffect) continue;
    if (onlyFinished && !weaponShots->IsEffectFinished(*occupant)) continue;
    this->EmptySlot(seat);
  }
}

template <class Face>
void CWeaponOf<Face>::RemoveFinishedEffects() {
  RemoveEffectsIf(true);
}

template <class Face>
void CWeaponOf<Face>::RemoveEffects() {
  RemoveEffectsIf(false);
}

template <class Face>
CObjectHuman* CWeaponOf<Face>::GetGunner() {
  CGeneric* carrier = this->ownerObject;
  if (!carrier || !IsOfClass(carrier->GetClassId(), kClassOwnedObject)) return nullptr;
  // mountCode tells the carrier which weapon is asking: 4 is weapon slot 2, 5 the part mounted on
  // that slot, -2 crew seat 0.
  return static_cast<COwnedObject*>(carrier)->GetWeaponGunner(mountCode);
}

// Without a carrier the answer is a default-constructed position, so callers need no null test.
template <class Face>
CMapPos CWeaponOf<Face>::CarrierPosition() {
  CMapPos at;
  if (this->ownerObject) this->ownerObject->GetWorldPosition(&at);
  return at;
}

// The header declares both class instantiations extern, so the members defined here must be
// instantiated explicitly. A new member needs its own line in this list, with the same signature,
// or code that uses it will not link.
#define WEAPON_FIRE_CYCLE_MEMBERS(Face)                                     \
  template i32 CWeaponOf<Face>::Tick(u32);                                  \
  template i32 CWeaponOf<Face>::FrameCount();                               \
  template void CWeaponOf<Face>::StepFiringAnimation();                     \
  template bool CWeaponOf<Face>::MayFireAtWill();                           \
  template void CWeaponOf<Face>::ReturnToIdle();                            \
  template void CWeaponOf<Face>::StepIdle();                                \
  template bool CWeaponOf<Face>::TimedOutAiming(i32);                       \
  template bool CWeaponOf<Face>::LostTarget();                              \
  template void CWeaponOf<Face>::StepAimed();                               \
  template i32 CWeaponOf<Face>::CycleDistance(const CMapPos&);              \
  template void CWeaponOf<Face>::StepPreFire();                             \
  template void CWeaponOf<Face>::AfterShot(i32);                            \
  template void CWeaponOf<Face>::StepTurning();                             \
  template void CWeaponOf<Face>::EndBeams();                                \
  template void CWeaponOf<Face>::StepBeam();                                \
  template void CWeaponOf<Face>::StepHold();                                \
  template void CWeaponOf<Face>::StepReturn();                              \
  template void CWeaponOf<Face>::NotifyDestroyed(i32, CObjectOwner*);       \
  template i32 CWeaponOf<Face>::TurnHome();                                 \
  template void CWeaponOf<Face>::SetUnlimitedAmmo(i32);                     \
  template void CWeaponOf<Face>::StartFiringDelay();                        \
  template i32 CWeaponOf<Face>::AimAt(const CMapPos&);                      \
  template i32 CWeaponOf<Face>::TraverseToward(u8, u8);                     \
  template void CWeaponOf<Face>::SnapToRest();                              \
  template void CWeaponOf<Face>::RemoveEffectsIf(bool);                     \
  template void CWeaponOf<Face>::RemoveFinishedEffects();                   \
  template void CWeaponOf<Face>::RemoveEffects();                           \
  template CObjectHuman* CWeaponOf<Face>::GetGunner();                      \
  template CMapPos CWeaponOf<Face>::CarrierPosition();

WEAPON_FIRE_CYCLE_MEMBERS(CObjectWeapon)
WEAPON_FIRE_CYCLE_MEMBERS(CObjectHuman)
