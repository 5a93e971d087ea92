// The shot: projectiles from the weapon's firing points at its target, the line shot that
// may hit what stands in the way, the beams of continuous fire, and the muzzle effects.
#include <algorithm>
#include <vector>

#include "core/direction_math.h"
#include "core/object_list.h"
#include "core/random.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "objects/battle_statistics.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "subobjects/weapon.h"
#include "subobjects/weapon_shots.h"

// Kept outside the unnamed namespace because the probes in weapon_line_of_fire.cpp call through
// this slot too.
CServiceSlot<IWeaponShots> weaponShots("weapon shots");

namespace {

constexpr i32 kProjectileValueHard = 50;
constexpr i32 kProjectileValueSoft = 51;
constexpr i32 kNoEffect = -1;

bool IsOwned(const CGeneric* object) { return object && IsOfClass(object->GetClassId(), kClassOwnedObject); }

// x' = [x cos a] - [y sin a], y' = [x sin a] + [y cos a].
void Rotate(i32& x, i32& y, u8 angle) {
  // Both results are worked out before either is stored, since the new y still needs the old x.
  const i32 rx = RoundedTableProduct(x, Cosine(angle)) - RoundedTableProduct(y, Sine(angle));
  const i32 ry = RoundedTableProduct(x, Sine(angle)) + RoundedTableProduct(y, Cosine(angle));
  x = rx;
  y = ry;
}

void SetMask(CGeneric& object, u16 mask) {
  if (IsOfClass(object.GetClassId(), kClassMapObject)) static_cast<CMapObject&>(object).SetVisibleMask(mask);
}

u16 BlockMaskAt(const CMapPos& point) {
  return cellMaps.blockPlayerMask[BlockIndex(point.BlockX(), point.BlockY())];
}

// The player's own bit is added to those of its allies. No player gives an empty mask, which
// matches nobody in LineRefused.
u16 FriendMaskOf(const CObjectOwner* player) {
  return player ? u16(player->GetAllyMask() | player->GetPlayerBit()) : 0;
}

}  // namespace

// The point from which range and line are judged. Only the height of the mount offset is applied,
// not its x and y, so it lies above the carrier's position, while projectiles leave from
// GetBarrelPoint. Without a carrier both outputs are zero.
template <class Face>
void CWeaponOf<Face>::GetMountPosition(CMapPos* outPos, u8* outHeading) {
  *outPos = CMapPos{};
  *outHeading = 0;
  CGeneric* carrier = this->ownerObject;
  if (!carrier) return;
  if (IsOfClass(carrier->GetClassId(), kClassMapObject)) {
    *outHeading = static_cast<CMapObject*>(carrier)->GetPositionAndDirection(outPos);
  } else {
    carrier->GetWorldPosition(outPos);
    *outHeading = carrier->angles.values[0];
  }
  i32 raise = this->mountOffset.z;
  if (GetWeaponType() == 1 || OnBuilding()) raise += muzzleHeight;
  outPos->z = u16(outPos->z + raise);
}

template <class Face>
void CWeaponOf<Face>::GetBarrelPoint(i32 index, CMapPos* outPos, CByte3* outAngles, i32 rotate) {
  const u8 mountDirection = this->GetMountDirection();
  i32 x = 0;
  i32 y = 0;
  i32 z = 0;
  if (rotate) {
    CMapPos point;
    const CObjectMesh* mesh = this->GetMesh(0);
    if (mesh && mesh->GetFiringPoint(index, i8(this->angles.values[1]), &point)) {
      // Map positions hold unsigned words, but a firing point is an offset that may be negative:
      // 0xFFF0 has to be read as -16.
      x = i16(point.x);
      y = i16(point.y);
      z = i16(point.z);
      Rotate(x, y, this->GetDirectionInCarrier());
    }
  }
  // The order matters. The firing point is first turned by the weapon's own direction, then
  // shifted by the mount offset, and the sum is turned with the mount. Adding the offset earlier
  // would swing the mounting place round with the weapon. With rotate 0 or no mesh point, the
  // result is the mount itself.
  x += i16(this->mountOffset.x);
  y += i16(this->mountOffset.y);
  z += i16(this->mountOffset.z);
  Rotate(x, y, mountDirection);
  const CMapPos carrier = CarrierPosition();
  *outPos = CMapPos{u16(carrier.x + x), u16(carrier.y + y), u16(carrier.z + z)};
  *outAngles = CByte3{};
  outAngles->values[0] = u8(this->GetLocalDirection() + mountDirection);
  outAngles->values[1] = this->angles.values[1];
}

template <class Face>
void CWeaponOf<Face>::SpawnMuzzleEffect(const CMapPos& pos, const CByte3& angles, i32 index) {
  const i32 effect = i32(RecordValue(*this, kWeaponValueMuzzleEffect));
  if (effect == kNoEffect || effect == 0) return;
  // Without an ammo piece record the effect sits in the inner seat of its barrel, replacing the
  // one left by the last shot, and has this weapon as its container. A barrel beyond the seats
  // gets no effect, but its projectile still flies.
  if (ammoPieceRecord < 0) {
    if (index < 0 || index >= kInnerSeats) return;
    CGeneric* object = CreateObjectFromRecord(effect, nullptr, 1);
    if (!object) return;
    object->angles = CByte3{};
    object->angles.values[1] = angles.values[1];
    this->EmptySlot(this->innerSeats[index]);
    this->innerSeats[index].Attach(object);
    object->container = this;
    return;
  }
  CGeneric* carrier = this->ownerObject;
  weaponShots->SpawnMuzzleEffect(effect, pos, angles, this->GetVisibleMask(),
                                 (weaponFlags & kWeaponOnAircraft) ? carrier : nullptr);
}

// Returns null when no projectile could be made, which callers must check. Otherwise they take
// over the reference with Attach.
template <class Face>
CGeneric* CWeaponOf<Face>::CreateShotProjectile(i32 index) {
  CGeneric* projectile = weaponShots->CreateProjectile(projectileRecord);
  if (!projectile) return nullptr;
  const i32 hard = RecordWordOf(projectileRecord, kProjectileValueHard, 0);
  const i32 soft = RecordWordOf(projectileRecord, kProjectileValueSoft, 0);
  const i32 damageBonus = GetCrewBonus(kBonusDamage);
  // The crew bonus is a percentage of the projectile's damage, and the weapon's own bonus is added
  // afterwards unscaled: 40 at 125 percent plus 5 gives 55.
  weaponShots->Aim(*projectile, hard * damageBonus / 100 + i32(RecordValue(*this, kWeaponValueHardBonus)),
                   soft * damageBonus / 100 + i32(RecordValue(*this, kWeaponValueSoftBonus)), GetBaseRange(),
                   this->ownerObject, mountCode, u8(index));
  return projectile;
}

// Players who may see the projectile: those who see the weapon, joined with those who see the
// owned object it flies at or, for a point, those in the mask of that block.
template <class Face>
u16 CWeaponOf<Face>::MaskFor(CGeneric* object, const CMapPos& point) {
  const u16 own = this->GetVisibleMask();
  if (object) return IsOwned(object) ? u16(own | object->GetVisibleMask()) : own;
  return u16(own | BlockMaskAt(point));
}

// Shows the carrier to the player shot at and its allies for one phase plus the reload time. Does
// nothing if either side is missing.
template <class Face>
void CWeaponOf<Face>::RevealCarrierTo(CGeneric* object) {
  COwnedObject* carrier = GetOwnedCarrier();
  CObjectOwner* player = object ? object->GetPlayer() : nullptr;
  if (!carrier || !player) return;
  carrier->MarkShotReveal(FriendMaskOf(player), u16(phaseLength + GetReloadTime()));
}

// What the line met decides whether a line shot may go.
template <class Face>
bool CWeaponOf<Face>::LineRefused(CGeneric* met) {
  // When firing at a point, only an object of the own or an allied player in the way holds the
  // shot back; bare terrain doesn't.
  if (attackingPoint || !target) {
    if (!IsOwned(met) || !met->GetPlayer()) return false;
    return (FriendMaskOf(this->GetOwnerPlayer()) & met->GetPlayer()->GetPlayerBit()) != 0;
  }
  if (lineHitsTarget) return false;
  // When firing at a target, something else in the way is accepted only if it is a hostile
  // player's object. A null met, meaning terrain, fails IsOwned and so refuses the shot.
  return !IsOwned(met) || !met->GetPlayer() || !IsHostile(met);
}

template <class Face>
bool CWeaponOf<Face>::PullBackToRange(const CMapPos& from, i32 length) {
  const i64 range = GetFireRange();
  if (length <= range) return false;
  // Scales the way from the start by range / length. With a range of 600 and a length of 800, an
  // impact at 1800 seen from 1000 moves to 1600. The differences are signed, so it works in either
  // direction.
  const auto back = [&](u16 start, u16 end) { return u16(i64(start) + (i64(end) - start) * range / length); };
  impactPoint = CMapPos{back(from.x, impactPoint.x), back(from.y, impactPoint.y), back(from.z, impactPoint.z)};
  return true;
}

template <class Face>
i32 CWeaponOf<Face>::Shoot(i32& phaseTimerRef) {
  // A refused shot isn't counted in the statistics.
  const i32 shot = ShootOfType(phaseTimerRef);
  if (shot != kShotRefused) ++battleStatistics.shotsFired;
  return shot;
}

template <class Face>
i32 CWeaponOf<Face>::ShootOfType(i32& phaseTimerRef) {
  switch (GetWeaponType()) {
    case 1: return ShootLine();
    case 13: return ShootBeam(phaseTimerRef);
    case 4: case 5:
      // The same layer rule as in TestPath, checked again at the moment of firing.
      if (CarrierPosition().Layer() == 1) return kShotRefused;
      return ShootPlain();
    default: return ShootPlain();
  }
}

// A line already known to hit the target is not traced again. Otherwise the trace decides what the
// projectiles fly at: the target, another object in the way, or the impact point. The refusal
// comes before any projectile is created.
template <class Face>
i32 CWeaponOf<Face>::ShootLine() {
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  CGeneric* object = attackingPoint ? nullptr : target.Get();
  CRefPtr<CGeneric> met(lineHitsTarget ? object : nullptr);
  if (!lineHitsTarget) {
    CMapPos to = aimPoint;
    if (object && !(IsOfClass(object->GetClassId(), kClassPassive) &&
                    passiveQueries->HasPassiveFlags(*object, kPassiveAimsAtHitPoint)))
      object->GetWorldPosition(&to);
    i32 length = 0;
    TraceLineOfFire(from, to, object, &impactPoint, &met, &length, 0);
    // The trace ran to the object's world position; once it is known to arrive, the shot goes to
    // the real aim point.
    if (object && met.Get() == object) impactPoint = aimPoint;
    // For a point, a line that met no object counts as a hit. Being pulled back to range then
    // cancels the hit, as the shot ends short of its goal.
    lineHitsTarget = object ? met.Get() == object : !met;
    if (PullBackToRange(from, length)) lineHitsTarget = 0;
  }
  if (LineRefused(met.Get())) return kShotRefused;
  if (lineHitsTarget && IsAlive(object) && IsOwned(object)) RevealCarrierTo(object);
  else if (IsOwned(met.Get())) RevealCarrierTo(met.Get());
  // The shot's own list: nothing a launch calls can reach it.
  std::vector<CRefPtr<CGeneric>> projectiles;
  // All projectiles are created before the first is launched. The launch loop then asks each
  // whether it is still initialized, as earlier launches have run in between.
  for (i32 k = 0; k < shotCost; ++k) {
    CGeneric* projectile = CreateShotProjectile(k);
    if (projectile) projectiles.emplace_back().Attach(projectile);
  }
  // At least 1, so that the modulo below can't divide by zero.
  const i32 barrels = std::max(barrelCount, 1);
  for (CRefPtr<CGeneric>& projectile : projectiles) {
    if (!projectile->IsInitialized()) continue;
    CMapPos at;
    CByte3 turn;
    GetBarrelPoint(nextBarrel, &at, &turn, 1);
    weaponShots->SetStart(*projectile, at, turn);
    SpawnMuzzleEffect(at, turn, nextBarrel);
    if (lineHitsTarget && IsAlive(object)) {
      SetMask(*projectile, MaskFor(object, impactPoint));
      weaponShots->LaunchAt(*projectile, object, hitSide);
    } else if (IsAlive(met.Get())) {
      SetMask(*projectile, MaskFor(met.Get(), impactPoint));
      weaponShots->LaunchAt(*projectile, met.Get(), 0);
    } else {
      SetMask(*projectile, MaskFor(nullptr, impactPoint));
      weaponShots->Launch(*projectile, impactPoint);
    }
    // The barrel carries over between shots: with two barrels and three projectiles this shot uses
    // 0, 1, 0 and the next begins at 1.
    nextBarrel = (nextBarrel + 1) % barrels;
  }
  return kShotFired;
}

// Traces no line and refuses nothing; whatever the path holds is left to the projectile. One ammo
// piece is removed for each shot, however many projectiles shotCost asks for.
template <class Face>
i32 CWeaponOf<Face>::ShootPlain() {
  CGeneric* object = attackingPoint ? nullptr : target.Get();
  if (IsOwned(object)) RevealCarrierTo(object);
  if (ammoPieceRecord >= 0) RemovePieces(1);
  const u16 mask = MaskFor(object, aimPoint);
  const i32 elevationMode = i32(RecordValue(*this, kWeaponValueElevationMode));
  const u8 fixed = u8(RecordValue(*this, kWeaponValueFixedElevation));
  const i32 barrels = std::max(barrelCount, 1);
  for (i32 k = 0; k < shotCost; ++k) {
    CRefPtr<CGeneric> projectile;
    projectile.Attach(CreateShotProjectile(k));
    if (!projectile) continue;
    SetMask(*projectile, mask);
    CMapPos at;
    CByte3 turn;
    GetBarrelPoint(nextBarrel, &at, &turn, 1);
    // The flight angles start as those of the barrel. Mode 2 puts in the record's fixed elevation;
    // human aiming takes the slope from barrel to aim point, or the upper limit for type 3 with
    // arc 2, the value by which WalkArcs reports that only the high arc gets through.
    CByte3 flight = turn;
    if (elevationMode == 2) {
      flight.values[1] = fixed;
    } else if (weaponFlags & kWeaponHumanAiming) {
      flight.values[1] = GetWeaponType() == 3 && arc == 2
                             ? u8(this->upperElevation)
                             : u8(ElevationOfRise(i32(aimPoint.z) - at.z,
                                                  OctagonalDistance(i32(aimPoint.x) - at.x, i32(aimPoint.y) - at.y)));
    }
    projectile->SetPosition(at, flight, 1);
    CByte3 muzzle = flight;
    // With a fixed launch elevation the effect still follows the barrel, not the flight.
    if (elevationMode == 2) muzzle.values[1] = turn.values[1];
    SpawnMuzzleEffect(at, muzzle, nextBarrel);
    if (object) weaponShots->LaunchAt(*projectile, object, hitSide);
    else weaponShots->Launch(*projectile, aimPoint);
    nextBarrel = (nextBarrel + 1) % barrels;
  }
  return kShotFired;
}

// Works like ShootLine, but keeps what the line met in members and its projectiles in
// beamProjectiles, so both outlast the call. The trace runs straight to aimPoint, and a point
// target leaves lineHitsTarget at 0.
template <class Face>
i32 CWeaponOf<Face>::ShootBeam(i32& phaseTimerRef) {
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  CGeneric* object = attackingPoint ? nullptr : target.Get();
  if (!lineHitsTarget) {
    i32 length = 0;
    TraceLineOfFire(from, aimPoint, object, &impactPoint, &lineHitObject, &length, 0);
    lineHitSomething = lineHitObject ? 1 : 0;
    lineHitsTarget = lineHitIsTarget = lineHitObject && lineHitObject.Get() == object ? 1 : 0;
    if (PullBackToRange(from, length)) lineHitSomething = lineHitIsTarget = lineHitsTarget = 0;
  }
  CGeneric* met = lineHitObject.Get();
  if (LineRefused(met)) return kShotRefused;
  if (IsOwned(met)) RevealCarrierTo(met);
  for (i32 k = 0; k < shotCost; ++k) {
    CRefPtr<CGeneric> projectile;
    projectile.Attach(CreateShotProjectile(k));
    if (projectile) AddToObjectList(beamProjectiles, projectile.Get());
  }
  // Written after the refusal check, so a refused beam leaves the caller's timer alone. The phase
  // lasts as long as the projectile's recorded flight time.
  phaseTimerRef = RecordWordOf(projectileRecord, kProjectileValueFlightTime, 0);
  const i32 barrels = std::max(barrelCount, 1);
  const CMapPos carrierPos = CarrierPosition();
  // NextLive moves the index itself, hence the start at -1. The loop covers the whole list, not
  // just the projectiles added above.
  for (i32 i = -1; NextLive(beamProjectiles, i);) {
    CGeneric& projectile = *AsGeneric((*beamProjectiles)[i].Get());
    CMapPos at;
    CByte3 turn;
    GetBarrelPoint(nextBarrel, &at, &turn, 1);
    projectile.SetPosition(at, turn, 1);
    SpawnMuzzleEffect(at, turn, nextBarrel);
    if (lineHitsTarget) {
      SetMask(projectile, MaskFor(met, impactPoint));
      weaponShots->UpdateBeam(projectile, met, impactPoint, hitSide);
    } else if (IsAlive(met)) {
      SetMask(projectile, MaskFor(met, impactPoint));
      CMapPos seen;
      // hitSide belongs to the chosen target, so for another object the side is asked for anew.
      // The point returned with it is dropped, as the beam ends at impactPoint.
      weaponShots->UpdateBeam(projectile, met, impactPoint, met->GetHitPoint(carrierPos, &seen));
    } else {
      SetMask(projectile, MaskFor(nullptr, impactPoint));
      weaponShots->Launch(projectile, impactPoint);
    }
    nextBarrel = (nextBarrel + 1) % barrels;
  }
  return kShotBeamStarted;
}

// Same rule as for the line-of-fire members: what other files call must be listed here for both
// faces.
#define WEAPON_SHOT_MEMBERS(Face)                                                       \
  template void CWeaponOf<Face>::GetMountPosition(CMapPos*, u8*);                       \
  template void CWeaponOf<Face>::GetBarrelPoint(i32, CMapPos*, CByte3*, i32);           \
  template void CWeaponOf<Face>::SpawnMuzzleEffect(const CMapPos&, const CByte3&, i32); \
  template CGeneric* CWeaponOf<Face>::CreateShotProjectile(i32);                        \
  template u16 CWeaponOf<Face>::MaskFor(CGeneric*, const CMapPos&);                     \
  template void CWeaponOf<Face>::RevealCarrierTo(CGeneric*);                            \
  template bool CWeaponOf<Face>::LineRefused(CGeneric*);                                \
  template bool CWeaponOf<Face>::PullBackToRange(const CMapPos&, i32);                  \
  template i32 CWeaponOf<Face>::Shoot(i32&);                                            \
  template i32 CWeaponOf<Face>::ShootOfType(i32&);                                      \
  template i32 CWeaponOf<Face>::ShootLine();                                            \
  template i32 CWeaponOf<Face>::ShootPlain();                                           \
  template i32 CWeaponOf<Face>::ShootBeam(i32&);

WEAPON_SHOT_MEMBERS(CObjectWeapon)
WEAPON_SHOT_MEMBERS(CObjectHuman)
