// How a weapon takes, keeps and drops its target: orders, interception, the end of an
// engagement and the hold that follows.
#include <algorithm>
#include <cstdlib>

#include "core/random.h"
#include "gamedata/terrain_queries.h"
#include "objects/footprints.h"
#include "subobjects/weapon.h"

namespace {

// Loaded into both phaseTimer and phaseLength when a hold starts. stateTimer gets its own length
// from HoldPeriod, so the two clocks of a hold need not agree.
constexpr i32 kHoldTicks = 40;
// Height of an aim point inside any layer but 0, where no ground height is looked up: a quarter of
// the 0x2000 units a layer spans.
constexpr i32 kOtherLayerHeight = 2048;
// In fine units of 256 to a cell, so 16 cells.
constexpr i32 kHighFlightRebate = 4096;

// As used here, fireState 0 and 1 are at rest, 2 and 4 aim, 3 and 5 are under way and not
// restarted by a repeated order, and 6 is the hold. State 5 is the one whose beams must be ended
// on leaving. Both range tests depend on this numbering.
bool IsEngagedState(u8 state) { return state >= 2 && state <= 5; }
bool IsAimingState(u8 state) { return state == 2 || state == 4; }

}  // namespace

// Hostility is read from this side only: the weapon's owner must have the other player's bit in
// its enemy mask. A null object, or one without a player on either side, is not hostile.
template <class Face>
bool CWeaponOf<Face>::IsHostile(CGeneric* object) {
  CObjectOwner* mine = this->GetOwnerPlayer();
  CObjectOwner* theirs = object ? object->GetPlayer() : nullptr;
  return mine && theirs && (mine->GetEnemyMask() & theirs->GetPlayerBit()) != 0;
}

// The order of tests matters: projectiles are settled first, by weapon type alone, then aircraft
// in flight by the air flag. An aircraft on the ground falls through and counts as a ground
// target.
template <class Face>
bool CWeaponOf<Face>::IsEligible(CGeneric* object) {
  if (!object) return false;
  const u32 type = GetWeaponType();
  if (IsOfClass(object->GetClassId(), kClassProjectile)) return type == 6 || type == 7;
  if (object->IsAircraft() && object->IsFlying()) return (weaponFlags & kWeaponFiresAtAir) != 0;
  return MayFireAtGround();
}

// Orders never make a weapon fire at a projectile: types 6 and 7 return at once, and IsEligible
// refuses projectiles for the others. Those targets come through InterceptProjectile, which calls
// EngageTarget directly.
template <class Face>
void CWeaponOf<Face>::SetTarget(CGeneric* object, i32 shots, i32 force) {
  const u32 type = GetWeaponType();
  if (!object || object == this->ownerObject || type == 6 || type == 7 || type == 12) return;
  if ((type == 4 || type == 5) && !force) return;
  if (!IsEligible(object)) return;
  // Repeating the current order must not restart it. While aiming only the phase timer is cleared,
  // in 3 or 5 nothing changes, and in both cases the new shot count is dropped. At rest or in a
  // hold the target is engaged anew.
  if (object == target.Get() && !attackingPoint) {
    if (IsAimingState(fireState)) {
      phaseTimer = 0;
      return;
    }
    if (fireState == 3 || fireState == 5) return;
  }
  EngageTarget(object, shots);
}

template <class Face>
void CWeaponOf<Face>::AttackPoint(i32 x, i32 y, i32 layer, i32 shots, i32 force) {
  const u32 type = GetWeaponType();
  if (type == 6 || type == 7 || type == 12) return;
  if ((type == 4 || type == 5) && !force) return;
  if (!MayFireAtGround()) return;
  // Compared by cell and layer, not by exact point, so a point set through EngagePoint elsewhere
  // in the same cell counts as the same order.
  if (attackingPoint && aimPoint.CellX() == x && aimPoint.CellY() == y && aimPoint.Layer() == layer) {
    if (IsAimingState(fireState)) {
      phaseTimer = 0;
      return;
    }
    if (fireState == 3 || fireState == 5) return;
  }
  CMapPos point;
  if (!CellAimPoint(x, y, layer, &point)) return;
  EngagePoint(point.x, point.y, point.z, shots);
}

// Scripts and peers name the cell: nothing outside the map is aimed at.
template <class Face>
bool CWeaponOf<Face>::CellAimPoint(i32 x, i32 y, i32 layer, CMapPos* out) {
  // On failure out is left unwritten, and AttackPoint drops the order before touching the current
  // engagement.
  if (x < 0 || y < 0 || x > kLastMapCell || y > kLastMapCell || layer < 0 || layer > kLastHeightLayer) return false;
  i32 height = kOtherLayerHeight;
  // The point is the cell's centre, with the layer above the low 13 bits of z. Cell 10 gives 10 *
  // 256 + 128 = 2688; layer 1 gives z = 8192 + 2048 = 10240. On layer 0 the higher of ground and
  // floor is taken, each masked to 13 bits so it cannot spill into the layer.
  if (layer == 0) {
    CMapPos centre{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    height = std::max<i32>(ComputeGroundHeight(centre) & 0x1FFF, GetCellFloorHeight(x, y, 0) & 0x1FFF);
  }
  *out = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), u16(layer * 0x2000 + height)};
  return true;
}

template <class Face>
void CWeaponOf<Face>::EngageTarget(CGeneric* object, i32 shots) {
  // Must be worked out before Disengage, which clears target.
  const bool same = object && object == target.Get();
  // Disengage may release the last other reference to the object.
  CRefPtr<CGeneric> keep(object);
  Disengage();
  target.Reset(object);
  attackingPoint = 0;
  ResetEngagement(shots);
  if (!object) {
    CeaseFire();
    return;
  }
  // Fills aimPoint, which StartAiming copies and tests, so it has to come first.
  hitSide = object->GetHitPoint(CarrierPosition(), &aimPoint);
  StartAiming(same);
}

// Clears what was learned about the last target, so range and line of fire are judged afresh.
// Callers run it after Disengage and before StartAiming.
template <class Face>
void CWeaponOf<Face>::ResetEngagement(i32 shots) {
  shotsLeft = shots;
  inRange = 0;
  aimed = 0;
  rangeDirty = 1;
  lineHitsTarget = 0;
}

// A heading of 255 matches no mount direction, so the first check aims afresh.
template <class Face>
void CWeaponOf<Face>::StartAiming(bool same) {
  lastCarrierPos = CarrierPosition();
  lastCarrierHeading = 255;
  lastAimPoint = aimPoint;
  const u32 type = GetWeaponType();
  // Types 2 and 3 let the path test choose the arc, from the mount's position; the others have a
  // fixed one. A point attack passes no target object.
  if (type == 2 || type == 3) {
    CMapPos from;
    u8 heading = 0;
    GetMountPosition(&from, &heading);
    arc = u8(TestPath(attackingPoint ? nullptr : target.Get(), aimPoint, from));
  } else {
    arc = type == 6 || type == 7 ? 2 : 1;
  }
  if (HasAmmoForShot()) {
    BeginAim(same ? 1 : 0);
    return;
  }
  // Without ammo the target stays set but no aiming starts. An engaged weapon goes into the hold,
  // a resting one settles in state 1, and one already in state 6 keeps its running timers.
  if (IsEngagedState(fireState)) {
    EnterHold();
  } else if (fireState <= 1) {
    fireState = 1;
    NotifyAimEnd();
  }
}

template <class Face>
void CWeaponOf<Face>::EngagePoint(i32 fineX, i32 fineY, i32 z, i32 shots) {
  const CMapPos point{u16(fineX), u16(fineY), u16(z)};
  // Read before Disengage resets attackingPoint. Unlike AttackPoint, this compares the exact fine
  // position.
  const bool same = attackingPoint && point == aimPoint;
  Disengage();
  aimPoint = point;
  attackingPoint = 1;
  ResetEngagement(shots);
  StartAiming(same);
}

// Drops the target but changes fireState only from 5, where beams are ended and the hold begins.
// From 2, 3 or 4 the state is left as it was, so the caller must follow with StartAiming or
// EnterHold. aimPoint is kept.
template <class Face>
void CWeaponOf<Face>::Disengage() {
  if (fireState == 5) {
    EndBeams();
    phaseTimer = kHoldTicks;
    phaseLength = kHoldTicks;
    fireState = 6;
    stateTimer = HoldPeriod();
  }
  lineHitObject.Reset(nullptr);
  target.Reset(nullptr);
  attackingPoint = 0;
  inRange = 0;
  aimed = 0;
  rangeDirty = 1;
  lineHitsTarget = 0;
}

template <class Face>
void CWeaponOf<Face>::EnterHold() {
  phaseTimer = kHoldTicks;
  phaseLength = kHoldTicks;
  stateTimer = HoldPeriod();
  fireState = 6;
  NotifyAimEnd();
}

template <class Face>
void CWeaponOf<Face>::CeaseFire() {
  Disengage();
  // Tested after Disengage: a weapon that was in state 5 is already in 6 here, so its hold is not
  // started twice.
  if (IsEngagedState(fireState)) EnterHold();
}

template <class Face>
void CWeaponOf<Face>::BeginAim(i32) {
  // A weapon with none of these flags has nothing to turn, so it skips state 4 and counts as aimed
  // at once.
  const u16 moving = kWeaponFrameAnimated | kWeaponTraverses | kWeaponElevates;
  fireState = (weaponFlags & moving) ? 4 : 2;
  NotifyAimStart();
  phaseTimer = 0;
  stateTimer = 0;
  if (fireState == 2) {
    aimed = 1;
    rangeDirty = 1;
  }
}

// Returns 0 when neither this weapon nor one mounted on it handles the projectile's kind, 1 when
// one does but did not engage, and 2 when one engaged. The mounted weapon is asked first, and its
// 2 keeps this one from spending shots on the same projectile.
template <class Face>
i32 CWeaponOf<Face>::InterceptProjectile(CGeneric* projectile, i32 interceptBits, i32 flightType) {
  const bool kind1 = (weaponFlags & kWeaponInterceptsKind1) && (interceptBits & 1);
  const bool kind2 = (weaponFlags & kWeaponInterceptsKind2) && (interceptBits & 2);
  i32 mounted = 0;
  if (this->mountedPart)
    if (auto* part = dynamic_cast<CWeaponOf<CObjectWeapon>*>(this->mountedPart.Get()))
      mounted = part->InterceptProjectile(projectile, interceptBits, flightType);
  if (!kind1 && !kind2) return mounted;
  if (mounted & 2) return mounted;
  // A living target is not given up for a new projectile.
  if (IsAlive(target.Get())) return mounted | 1;
  if (!projectile || !this->ownerObject) return 1;
  CMapPos from;
  CMapPos at;
  this->ownerObject->GetWorldPosition(&from);
  projectile->GetWorldPosition(&at);
  from.x = u16(from.x + this->mountOffset.x);
  from.y = u16(from.y + this->mountOffset.y);
  from.z = u16(from.z + this->mountOffset.z);
  i32 distance = OctagonalDistance3(std::abs(at.x - from.x), std::abs(at.y - from.y), std::abs(at.z - from.z));
  // Taken off before both range limits are tested: a distance of 6000 is judged as 1904.
  if (flightType == 4) distance -= kHighFlightRebate;
  if (distance > GetShotRangeFine() || distance < GetMinRange() || ammo <= 0) return 1;
  // -1 is not zero, so FinishShot does not take it for a spent count. Type 7 draws from 1 to
  // spread instead: a draw of 10 with a spread of 4 gives 1 + 10 % 4 = 3 shots. The lower bound of
  // 1 prevents a division by zero.
  i32 shots = -1;
  if (GetWeaponType() == 7) {
    const i32 spread = std::max<i32>(i32(RecordValue(*this, kWeaponValueRandomShots)), 1);
    shots = 1 + i32(RandomDraw(kRandomGame)) % spread;
  }
  EngageTarget(projectile, shots);
  return 2;
}

template <class Face>
void CWeaponOf<Face>::NotifyShotBlocked(CGeneric* intendedTarget, CGeneric* objectHit) {
  // A late report about an earlier target must not stop the present engagement.
  if (!intendedTarget || intendedTarget != target.Get()) return;
  // Hitting another enemy on the way is no reason to stop.
  if (objectHit && IsOfClass(objectHit->GetClassId(), kClassOwnedObject) && IsHostile(objectHit)) return;
  if (pathCacheResult == 5) pathCacheTarget.Reset(nullptr);
  if (this->ownerObject) this->ownerObject->OnWeaponTargetEnded(this, 1);
  CeaseFire();
}

// Goes on with the same target after a recheck pause, in state 2 if the aim still holds, otherwise
// back in 4 to aim again.
template <class Face>
void CWeaponOf<Face>::ResumeAfterEngagement() {
  phaseTimer = 0;
  stateTimer = kWeaponRecheckTicks;
  fireState = aimed ? 2 : 4;
}

// attackingPoint is not cleared here, so FinishShot does that itself before ending a point attack.
template <class Face>
void CWeaponOf<Face>::EndEngagement(i32 reason) {
  target.Reset(nullptr);
  if (this->ownerObject) this->ownerObject->OnWeaponTargetEnded(this, reason);
  EnterHold();
}

template <class Face>
void CWeaponOf<Face>::FinishShot() {
  if (!attackingPoint) {
    CGeneric* object = target.Get();
    // Tested before the living-target check, since this weapon keeps firing at the stored aimPoint
    // whether or not its projectile still exists.
    if (weaponFlags & kWeaponInterceptsKind2) {
      if (shotsLeft != 0 && HasAmmoForShot()) {
        // The projectile may be gone; the point it was at is still worth the shots drawn.
        target.Reset(nullptr);
        attackingPoint = 1;
        stateTimer = kWeaponRecheckTicks;
        phaseTimer = 0;
        fireState = 2;
        return;
      }
      EndEngagement(0);
      return;
    }
    // A target that died or is no longer hostile ends with reason 0, as does a spent shot count.
    // Reason 2 means shots were still owed but the ammo ran out.
    if (IsAlive(object) && IsOfClass(object->GetClassId(), kClassOwnedObject) && IsHostile(object) &&
        shotsLeft != 0) {
      if (HasAmmoForShot()) {
        ResumeAfterEngagement();
        return;
      }
      EndEngagement(2);
      return;
    }
    EndEngagement(0);
    return;
  }
  if (shotsLeft != 0) {
    if (HasAmmoForShot()) {
      ResumeAfterEngagement();
      return;
    }
    attackingPoint = 0;
    EndEngagement(2);
    return;
  }
  attackingPoint = 0;
  EndEngagement(0);
}

// The bodies live in this .cpp, so other sources can link only to what is instantiated here. A
// member added above needs its line in this list.
#define WEAPON_TARGETING_MEMBERS(Face)                                                  \
  template bool CWeaponOf<Face>::IsHostile(CGeneric*);                                  \
  template bool CWeaponOf<Face>::IsEligible(CGeneric*);                                 \
  template void CWeaponOf<Face>::SetTarget(CGeneric*, i32, i32);                        \
  template void CWeaponOf<Face>::AttackPoint(i32, i32, i32, i32, i32);                  \
  template bool CWeaponOf<Face>::CellAimPoint(i32, i32, i32, CMapPos*);                 \
  template void CWeaponOf<Face>::EngageTarget(CGeneric*, i32);                          \
  template void CWeaponOf<Face>::EngagePoint(i32, i32, i32, i32);                       \
  template void CWeaponOf<Face>::ResetEngagement(i32);                                  \
  template void CWeaponOf<Face>::StartAiming(bool);                                     \
  template void CWeaponOf<Face>::Disengage();                                           \
  template void CWeaponOf<Face>::EnterHold();                                           \
  template void CWeaponOf<Face>::CeaseFire();                                           \
  template void CWeaponOf<Face>::BeginAim(i32);                                         \
  template i32 CWeaponOf<Face>::InterceptProjectile(CGeneric*, i32, i32);               \
  template void CWeaponOf<Face>::NotifyShotBlocked(CGeneric*, CGeneric*);               \
  template void CWeaponOf<Face>::ResumeAfterEngagement();                               \
  template void CWeaponOf<Face>::EndEngagement(i32);                                    \
  template void CWeaponOf<Face>::FinishShot();

WEAPON_TARGETING_MEMBERS(CObjectWeapon)
WEAPON_TARGETING_MEMBERS(CObjectHuman)
