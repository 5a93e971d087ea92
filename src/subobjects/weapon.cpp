// The weapon body shared by weapons and humans: slots, ammunition, kind and ratings.
#include "subobjects/weapon.h"

#include <algorithm>

#include "core/archive_stream.h"
#include "core/object_ref_array.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "objects/object_creation.h"
#include "objects/owned_object.h"
#include "objects/world_links.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

// Prepares a weapon or human for firing and keeps its ammunition in step with what can be seen of
// it. InitFromRecord turns the record into flags and a shot cost, then CreateParts, once the part
// is mounted, chooses the projectile, fills the ammunition and starts the timers. Resupply,
// SetAmmo and Regenerate later change the count, and where the projectile has a piece record they
// also adjust the pieces in the inner seats. The range, reload and damage figures are worked out
// on request from the records and the gunner's bonuses.
constexpr i32 kProjectileValueVariant = 40;

// Kind by weapon type 0..13; type 3 splits by its projectile's variant.
constexpr i32 kKindByType[14] = {1, 1, 2, 3, 5, 6, 7, 8, 9, 10, 1, 1, 0, 11};

// Types outside this list make the damage queries answer -1, which callers can tell from a true 0.
bool TypeHasRating(u32 type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 13: return true;
    default: return false;
  }
}

bool TypeTraverses(u32 type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 13: return true;
    default: return false;
  }
}

// Lists the exceptions, so an unknown type elevates, whereas in TypeTraverses an unknown type does
// not traverse.
bool TypeElevates(u32 type) {
  switch (type) {
    case 4: case 5: case 6: case 7: case 9: case 12: return false;
    default: return true;
  }
}

bool TypeHoldsFire(u32 type) {
  switch (type) {
    case 4: case 5: case 6: case 7: case 12: return true;
    default: return false;
  }
}

// A list of beam shots follows a byte 1; without one a load keeps the list it has.
void TransferBeamList(CTransfer& t, CObjectList& list) {
  u8 present = list ? 1 : 0;
  // When saving, this writes the byte just computed; when loading, it overwrites it with the
  // stream's, so the branches below can rely on it both ways.
  t.U8(present);
  if (!t.IsReading()) {
    if (list) list->Save(t.Stream());
  } else if (present == 1) {
    DeleteObjectList(list);
    list = new CObjectRefArray;
    list->Load(t.Stream());
  }
}

// The weapon's part of its stream form, after the sub-object's.
template <class Face>
void TransferWeapon(CTransfer& t, CWeaponOf<Face>& w) {
  // One sequence serves both reading and writing, so the order and width of these calls are the
  // stream layout.
  t.U8(w.fireState).U32(w.stateTimer).U8(w.holdFire).U16(w.weaponFlags);
  t.U8(w.firingAnimation).U32(w.phaseTimer).U16(w.phaseLength);
  t.U16(w.retargetTimer).U16(w.burstDelay);
  TransferRecordId(t, w.projectileRecord);
  TransferRecordId(t, w.ammoPieceRecord);
  for (i32* value : {&w.ammo, &w.reloadTimer, &w.regenTimer, &w.barrelCount, &w.shotCost,
                     &w.nextBarrel})
    t.U32(*value);
  t.U8(w.mountCode).U32(w.shotsLeft).U32(w.attackingPoint).U8(w.arc);
  t.Ref(w.target, kClassGeneric).U8(w.hitSide).Position(w.aimPoint).Position(w.impactPoint);
  t.U32(w.lineHitsTarget).U8(w.lastCarrierHeading);
  t.Position(w.lastCarrierPos).Position(w.lastAimPoint);
  t.U32(w.inRange).U32(w.aimed).U32(w.rangeDirty).U16(w.muzzleHeight);
  TransferBeamList(t, w.beamProjectiles);
  t.Ref(w.lineHitObject, kClassGeneric).U32(w.lineHitSomething).U32(w.lineHitIsTarget);
  t.Ref(w.pathCacheTarget, kClassGeneric).Position(w.pathCacheAim).Position(w.pathCacheFrom);
  t.U8(w.pathCacheHeading).U8(w.pathCacheResult);
}

}  // namespace

i32 RecordWordOf(i32 recordId, i32 n, i32 fallback) {
  // A negative id means no record and is never looked up; a missing record gives the fallback as
  // well.
  const u32* record = recordId >= 0 ? GetRecord(recordId) : nullptr;
  return record ? i32(record[n]) : fallback;
}

i32 ShotCostFor(i32 salvoMode, i32 barrelCount) {
  i32 cost = 1;
  if (salvoMode == 1) cost = barrelCount;
  // Half the barrels fire together, rounded down. A single barrel would give 0, which the final
  // max lifts to 1, so a shot is never free.
  if (salvoMode == 2) cost = barrelCount / 2;
  return std::max(cost, 1);
}

CGeneric* FindOwnerObject(CGeneric* part) {
  // Answers the nearest owned object, or else the immediate container, which is null for an
  // unmounted part.
  for (CGeneric* up = part->container; up; up = up->container)
    if (IsOfClass(up->GetClassId(), kClassOwnedObject)) return up;
  return part->container;
}

template <class Face>
CWeaponOf<Face>::~CWeaponOf() {
  // The weapon owns the list object itself; ReleaseBeamProjectiles just empties it.
  DeleteObjectList(beamProjectiles);
}

template <class Face>
bool CWeaponOf<Face>::InitFromRecord(i32 id) {
  // The base goes first because the record values read below come from the record it sets.
  if (!CSubObjectOf<Face>::InitFromRecord(id)) return false;
  const u32 type = GetWeaponType();
  barrelCount = i32(RecordValue(*this, kWeaponValueBarrelCount));
  shotCost = ShotCostFor(i32(RecordValue(*this, kWeaponValueSalvoMode)), barrelCount);
  const u32 classes = RecordValue(*this, kWeaponValueTargetClasses);
  const u32 elevationMode = RecordValue(*this, kWeaponValueElevationMode);
  // The flags are built from nothing and assigned whole, so a second call leaves no stale bits.
  // The aircraft and building bits depend on the carrier and follow in CreateParts.
  u16 bits = 0;
  if (type == 6) bits |= kWeaponInterceptsKind1;
  if (type == 7) bits |= kWeaponInterceptsKind2;
  if (RecordValue(*this, kWeaponValueUsesAmmo)) bits |= kWeaponUsesSupply;
  // Target classes are a bit mask: 1 is ground, 2 is air and 3 is both.
  if (classes & 2) bits |= kWeaponFiresAtAir;
  if (classes & 1) bits |= kWeaponFiresAtGround;
  if (TypeTraverses(type)) bits |= kWeaponTraverses;
  // Elevation modes 1 and 2 rule out elevating even for a type that could: mode 1 is frame
  // animated, and mode 2 gives the pieces a fixed angle in AddPieces.
  if (TypeElevates(type) && elevationMode != 1 && elevationMode != 2) bits |= kWeaponElevates;
  if (elevationMode == 1) bits |= kWeaponFrameAnimated;
  weaponFlags = bits;
  inRange = 0;
  aimed = 0;
  rangeDirty = 1;
  reloadTimer = 0;
  regenTimer = 0;
  lineHitsTarget = 0;
  attackingPoint = 0;
  firingAnimation = 0;
  muzzleHeight = 0;
  lineHitSomething = 0;
  lineHitIsTarget = 0;
  holdFire = TypeHoldsFire(type) ? 1 : 0;
  return true;
}

template <class Face>
void CWeaponOf<Face>::ReleaseLinks(i32 reason) {
  // The counted links go before the base passes the call to the mounted part and seats, so this
  // weapon no longer keeps its target alive.
  target.Reset(nullptr);
  pathCacheTarget.Reset(nullptr);
  ReleaseBeamProjectiles();
  lineHitObject.Reset(nullptr);
  CSubObjectOf<Face>::ReleaseLinks(reason);
}

template <class Face>
void CWeaponOf<Face>::ReleaseLinksToWorld(CLevel* world) {
  CSubObjectOf<Face>::ReleaseLinksToWorld(world);
  // A link is cut only if its object belongs to the given world; the others stay valid and are
  // kept.
  for (CRefPtr<CGeneric>* link : {&target, &pathCacheTarget, &lineHitObject})
    if (BelongsToWorld(link->Get(), world)) link->Reset(nullptr);
}

namespace {

COwnedObject* UnitCarrier(CGeneric* carrier) {
  // Null for a carrier that is not a unit, so a weapon on a building sends no aim notices.
  return carrier && IsOfClass(carrier->GetClassId(), kClassUnit) ? AsOwnedObject(carrier)
                                                                 : nullptr;
}

}  // namespace

template <class Face>
void CWeaponOf<Face>::NotifyAimEnd() {
  COwnedObject* unit = UnitCarrier(this->ownerObject);
  // Units with this flag are not told of the end of aiming, though NotifyAimStart has no such
  // exception.
  if (unit && !(unit->flags & kFlagUnitClassBit)) unit->NotifyWeaponAimEnd(this);
}

template <class Face>
void CWeaponOf<Face>::NotifyAimStart() {
  if (COwnedObject* unit = UnitCarrier(this->ownerObject)) unit->NotifyWeaponAimStart(this);
}

template <class Face>
void CWeaponOf<Face>::ReleaseBeamProjectiles() {
  if (beamProjectiles) beamProjectiles->RemoveAll();
}

template <class Face>
u32 CWeaponOf<Face>::GetWeaponType() {
  return RecordValue(*this, kWeaponValueType);
}

template <class Face>
i32 CWeaponOf<Face>::GetCrewBonus(i32 kind) {
  CObjectHuman* gunner = GetGunner();
  // Without a gunner the bonus is 0, so the formulas that use it fall back to the plain record
  // values.
  return gunner ? gunner->GetCrewBonus(kind) : 0;
}

template <class Face>
i32 CWeaponOf<Face>::HasHardDamage() {
  return TypeHasRating(GetWeaponType()) ? DealsDamage(kProjectileValueHardDamage) : -1;
}

template <class Face>
i32 CWeaponOf<Face>::HasSoftDamage() {
  return TypeHasRating(GetWeaponType()) ? DealsDamage(kProjectileValueSoftDamage) : -1;
}

template <class Face>
bool CWeaponOf<Face>::OwnerHasUnlimitedAmmo() {
  // The cast of a null owner is null, so a weapon without a player falls through to false.
  const CPlayer* player = dynamic_cast<const CPlayer*>(this->GetOwnerPlayer());
  return player && player->globalPlayer && player->globalPlayer->unlimitedAmmo != 0;
}

template <class Face>
i32 CWeaponOf<Face>::GetBaseRange() {
  return GetCrewBonus(kBonusRange) + i32(RecordValue(*this, kWeaponValueRange));
}

template <class Face>
i32 CWeaponOf<Face>::GetFireRange() {
  // Record ranges count cells and map positions have 256 steps to a cell: base 6 with projectile
  // bonus 2 gives 2048.
  return (GetBaseRange() + RecordWordOf(projectileRecord, kProjectileValueRangeBonus, 0)) * 256;
}

template <class Face>
i32 CWeaponOf<Face>::GetMinRange() {
  return i32(RecordValue(*this, kWeaponValueMinRange)) * 256;
}

template <class Face>
i32 CWeaponOf<Face>::GetReloadTime() {
  const i32 ticks = i32(RecordValue(*this, kWeaponValueReloadTicks));
  // The bonus is a percentage taken off the time: 80 ticks with a bonus of 15 lose 12 and leave
  // 68.
  return ticks - ticks * GetCrewBonus(kBonusReload) / 100;
}

template <class Face>
i32 CWeaponOf<Face>::DamageRate(i32 projectileValue, i32 bonusValue) {
  if (!TypeHasRating(GetWeaponType())) return -1;
  const u32* projectile = projectileRecord >= 0 ? GetRecord(projectileRecord) : nullptr;
  if (!projectile) return -1;
  const i32 damage = i32(projectile[projectileValue]);
  // The percentage is cut to a whole number before the rest is added: damage 40 with a crew bonus
  // of 10 gives 4, a record bonus of 6 makes 50, and a shot cost of 2 makes 100.
  const i32 perShot =
      (damage * GetCrewBonus(kBonusDamage) / 100 + i32(RecordValue(*this, bonusValue)) + damage) * shotCost;
  // A supplied weapon that holds a single round has no sustained rate, so the damage of its one
  // shot stands for it.
  if ((weaponFlags & kWeaponUsesSupply) && RecordValue(*this, kWeaponValueMaxAmmo) == 1) return perShot;
  // The result is damage per 20 ticks: 100 a shot over a period of 50 ticks gives 40. A period of
  // zero would divide by zero, so the damage per shot is answered instead.
  const i32 period = i32(projectile[kProjectileValueFlightTime]) + i32(RecordValue(*this, kWeaponValueReloadTicks));
  return period > 0 ? perShot * 20 / period : perShot;
}

template <class Face>
i32 CWeaponOf<Face>::CountPieces() {
  i32 count = 0;
  for (CRefPtr<CGeneric>& seat : this->innerSeats)
    if (seat) ++count;
  return count;
}

// Pieces go into the first free inner seats; the seat holds the only reference.
template <class Face>
void CWeaponOf<Face>::AddPieces(i32 count) {
  const bool fixed = RecordValue(*this, kWeaponValueElevationMode) == 2;
  const u8 elevation = fixed ? u8(RecordValue(*this, kWeaponValueFixedElevation)) : 0;
  for (i32 seat = 0; seat < kInnerSeats && count > 0; ++seat) {
    // Occupied seats are skipped without using up the count, so existing pieces stay and new ones
    // fill the gaps.
    if (this->innerSeats[seat]) continue;
    CGeneric* piece = CreateObjectFromRecord(ammoPieceRecord, nullptr, 1);
    if (!piece) return;
    piece->angles.values[1] = elevation;
    // Attach takes over the reference from creation, so no Release follows as it does for a
    // mounted part.
    this->innerSeats[seat].Attach(piece);
    piece->container = this;
    --count;
  }
}

// Takes pieces from the highest occupied seat down.
template <class Face>
void CWeaponOf<Face>::RemovePieces(i32 count) {
  for (i32 seat = kInnerSeats - 1; seat >= 0 && count > 0; --seat) {
    if (!this->innerSeats[seat]) continue;
    this->EmptySlot(this->innerSeats[seat]);
    --count;
  }
}

template <class Face>
void CWeaponOf<Face>::ClearPieceSeats(i32 count) {
  // The count may exceed the seats, as Resupply passes the full ammunition, so it is bounded here.
  for (i32 seat = 0; seat < std::min(count, kInnerSeats); ++seat)
    if (this->innerSeats[seat]) this->EmptySlot(this->innerSeats[seat]);
}

template <class Face>
void CWeaponOf<Face>::CreateParts(i32 flag) {
  // The base must run first: it sets ownerObject, from which the carrier, and through it the
  // player and his projectile, are found.
  CSubObjectOf<Face>::CreateParts(flag);
  CGeneric* carrier = this->ownerObject ? this->ownerObject : FindOwnerObject(this);
  if (flag) {
    CObjectOwner* player = carrier ? carrier->GetPlayer() : nullptr;
    const i32 ammoType = i32(RecordValue(*this, kWeaponValueAmmoType));
    const i32 updated = player && ammoType >= 0 ? player->GetUpdatedRecord(ammoType) : -1;
    // With no updated projectile from the player the weapon starts empty in fire state 1, the
    // state Resupply looks for when rounds arrive.
    if (updated < 0) {
      projectileRecord = ammoType;
      ammo = 0;
      fireState = 1;
    } else {
      projectileRecord = updated;
      ammo = i32(RecordValue(*this, kWeaponValueMaxAmmo));
    }
    ammoPieceRecord = RecordWordOf(projectileRecord, kProjectileValuePieceRecord, -1);
    if (ammoPieceRecord >= 0 && ammo > 0) {
      // Where rounds are shown as pieces each needs a seat, so the count is held to what the seats
      // can show.
      ammo = std::min(ammo, kMaxAmmoPieces);
      AddPieces(ammo);
    }
  }
  // Cleared before being set, as this can run again after the weapon has moved to another kind of
  // carrier.
  weaponFlags &= u16(~(kWeaponOnAircraft | kWeaponOnBuilding));
  if (carrier && carrier->IsAircraft()) weaponFlags |= kWeaponOnAircraft;
  if (carrier && IsOfClass(carrier->GetClassId(), kClassBuilding)) weaponFlags |= kWeaponOnBuilding;
  mountCode = kNoMount;
  if (carrier && IsOfClass(carrier->GetClassId(), kClassOwnedObject))
    mountCode = i8(static_cast<COwnedObject*>(carrier)->FindMountIndex(this));
  SetUnlimitedAmmo(OwnerHasUnlimitedAmmo() ? 1 : 0);
  reloadTimer = GetReloadTime();
  regenTimer = i32(RecordValue(*this, kWeaponValueRegenTicks));
  const CObjectMesh* mesh = this->GetMesh(0);
  this->upperElevation = mesh ? mesh->GetBarrelElevation() : 0;
  // The record's limit is used only for type 3, and only when the mesh gives no elevation.
  if (this->upperElevation == 0 && GetWeaponType() == 3)
    this->upperElevation = i8(RecordValue(*this, kWeaponValueElevationLimit));
  this->lowerElevation = 0;
  CMapPos muzzle;
  muzzleHeight = mesh && mesh->GetPosePoint(0, kMeshMuzzlePoint, &muzzle) ? u16(muzzle.z) : 0;
}

template <class Face>
u16 CWeaponOf<Face>::GetAmmo() {
  return u16(ammo + (this->mountedPart ? this->mountedPart->GetAmmo() : 0));
}

template <class Face>
u16 CWeaponOf<Face>::GetMaxAmmo() {
  return u16(RecordValue(*this, kWeaponValueMaxAmmo) + (this->mountedPart ? this->mountedPart->GetMaxAmmo() : 0));
}

template <class Face>
void CWeaponOf<Face>::Regenerate() {
  // A full weapon leaves its timer untouched, so the wait runs only while rounds are missing.
  if (ammo >= i32(RecordValue(*this, kWeaponValueMaxAmmo))) return;
  // The round comes on the call after the timer has reached 0: a value of 3 means three calls of
  // waiting and a round on the fourth.
  if (regenTimer >= 1) {
    --regenTimer;
    return;
  }
  ++ammo;
  if (ammoPieceRecord >= 0) AddPieces(1);
  regenTimer = i32(RecordValue(*this, kWeaponValueRegenTicks));
}

template <class Face>
void CWeaponOf<Face>::NotifyAmmoLevel() {
  CGeneric* carrier = this->ownerObject;
  if (!carrier) return;
  // Too little for one shot counts as empty, even if rounds remain. With a maximum of 8 and a shot
  // cost of 2, 1 round asks for supply, 2 to 4 report low and 5 or more say nothing.
  if (ammo < shotCost) {
    carrier->OnOutOfAmmo(this);
    carrier->RequestAmmoSupply(this);
  } else if (ammo <= i32(RecordValue(*this, kWeaponValueMaxAmmo)) / 2) {
    carrier->OnAmmoLow(this);
  }
}

template <class Face>
void CWeaponOf<Face>::Resupply(i32 ammoRecord, i32 amount, i32 add) {
  // The upper 16 bits of the record id must match: 0x00030005 can replace 0x00030001, but
  // 0x00040001 is refused and changes nothing.
  if ((u32(ammoRecord) >> 16) != (u32(projectileRecord) >> 16)) return;
  projectileRecord = ammoRecord;
  // Either tops up or replaces the count, capped at the maximum: 3 rounds plus 10 with a maximum
  // of 8 give 8.
  ammo = std::min(add ? ammo + amount : amount, i32(RecordValue(*this, kWeaponValueMaxAmmo)));
  const i32 pieceRecord = RecordWordOf(projectileRecord, kProjectileValuePieceRecord, -1);
  if (pieceRecord < 0) {
    if (ammoPieceRecord >= 0) {
      ammoPieceRecord = -1;
      ClearPieceSeats(ammo);
    }
  } else {
    ammoPieceRecord = pieceRecord;
    // Only the seats that exist are cleared, before the count is cut to them.
    ClearPieceSeats(ammo);
    ammo = std::min(ammo, kMaxAmmoPieces);
    AddPieces(ammo);
  }
  regenTimer = i32(RecordValue(*this, kWeaponValueRegenTicks));
  if (ammo < shotCost || ammo <= i32(RecordValue(*this, kWeaponValueMaxAmmo)) / 2) {
    NotifyAmmoLevel();
    return;
  }
  // Only a weapon in state 1 has firing to resume; in another state the new rounds are simply
  // there.
  if (fireState != 1) return;
  CGeneric* object = target.Get();
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  // The old target is taken up again only if it is alive, can be hit from the present mount
  // position and is still eligible. Otherwise it is dropped and the weapon goes back to state 0 to
  // start afresh.
  if (!attackingPoint && IsAlive(object) && CanFireAtFrom(object, from, heading) == kPathClear &&
      IsEligible(object)) {
    BeginAim(1);
    return;
  }
  target.Reset(nullptr);
  stateTimer = 0;
  fireState = 0;
}

template <class Face>
void CWeaponOf<Face>::SetAmmo(i32 amount, i32 notify) {
  ammo = amount;
  if (notify && GetWeaponType() != 12) NotifyAmmoLevel();
  // Surplus pieces are removed to match the new count: 4 pieces with an amount of 1 lose 3. A
  // higher amount makes the difference negative, which removes none and adds none.
  if (ammoPieceRecord >= 0)
    RemovePieces(CountPieces() - std::max(ammo, 0));
}

template <class Face>
i32 CWeaponOf<Face>::GetFiringHeight() {
  return i32(this->mountOffset.Height());
}

template <class Face>
i32 CWeaponOf<Face>::GetWeaponKind() {
  const u32 type = RecordValue(*this, kWeaponValueType);
  // Guards the table below, which has 14 entries; types beyond it count as kind 1.
  if (type >= 14) return 1;
  if (type == 3 && projectileRecord >= 0) {
    const u32* projectile = GetRecord(projectileRecord);
    // For type 3 the loaded projectile decides, so the kind can change with a resupply; a
    // projectile record that cannot be found gives 4.
    return projectile && projectile[kProjectileValueVariant] == 1 ? 3 : 4;
  }
  return kKindByType[type];
}

template <class Face>
i32 CWeaponOf<Face>::DealsDamage(i32 projectileValue) {
  if (projectileRecord < 0) return -1;
  const u32* projectile = GetRecord(projectileRecord);
  if (!projectile) return -1;
  // Three answers: 1 for damage, 0 for none, and -1 above when there is no projectile to ask.
  return i32(projectile[projectileValue]) > 0 ? 1 : 0;
}

template <class Face>
i32 CWeaponOf<Face>::Firepower(i32 projectileValue) {
  if (projectileRecord < 0 || !TypeHasRating(GetWeaponType())) return -1;
  const u32* projectile = GetRecord(projectileRecord);
  // The bare projectile value, without the crew and record bonuses that DamageRate adds.
  return projectile ? i32(projectile[projectileValue]) : -1;
}

template <class Face>
bool CWeaponOf<Face>::Save(CStream& stream) {
  // The sub-object's form comes first in the stream, and Load reads in the same order.
  if (!CSubObjectOf<Face>::Save(stream)) return false;
  WriteForm(stream, *this, TransferWeapon<Face>);
  return true;
}

template <class Face>
bool CWeaponOf<Face>::Load(CStream& stream) {
  if (!CSubObjectOf<Face>::Load(stream)) return false;
  ReadForm(stream, *this, TransferWeapon<Face>);
  // As in the base, a bad read is marked on the stream and does not change the answer, so a caller
  // has to look at the stream's state.
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

// Just the two faces that act as weapons are built here; the bare sub-object never gets a weapon
// body.
template class CWeaponOf<CObjectWeapon>;
template class CWeaponOf<CObjectHuman>;
