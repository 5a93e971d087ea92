// The weapon body shared by weapons and humans: slots, ammunition, kind and ratings.
#include "subobjects/weapon.h"

#include "core/stream.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"

namespace {

constexpr i32 kProjectileValueVariant = 40;

// Kind by weapon type 0..13; type 3 splits by its projectile's variant.
constexpr i32 kKindByType[14] = {1, 1, 2, 3, 5, 6, 7, 8, 9, 10, 1, 1, 0, 11};

bool TypeHasRating(u32 type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 13: return true;
    default: return false;
  }
}

}  // namespace

CGeneric* FindOwnerObject(CGeneric* part) {
  for (CGeneric* up = part->container; up; up = up->container)
    if (IsOfClass(up->GetClassId(), kClassOwnedObject)) return up;
  return part->container;
}

template <class Face>
bool CWeaponOf<Face>::InitFromRecord(i32 id) {
  if (!CSubObjectOf<Face>::InitFromRecord(id)) return false;
  weaponFlags = RecordValue(*this, kWeaponValueUsesAmmo) ? kWeaponUsesSupply : 0;
  return true;
}

template <class Face>
void CWeaponOf<Face>::CreateParts(i32 flag) {
  if (!flag) {
    CSubObjectOf<Face>::CreateParts(flag);
    return;
  }
  CGeneric* owner = FindOwnerObject(this);
  CObjectOwner* player = owner ? owner->GetPlayer() : nullptr;
  const i32 ammoType = i32(RecordValue(*this, kWeaponValueAmmoType));
  const i32 updated = player && ammoType >= 0 ? player->GetUpdatedRecord(ammoType) : -1;
  if (updated < 0) {
    projectileRecord = ammoType;
    ammo = 0;
    fireState = 1;
  } else {
    projectileRecord = updated;
    ammo = i32(RecordValue(*this, kWeaponValueMaxAmmo));
  }
  CSubObjectOf<Face>::CreateParts(flag);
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
void CWeaponOf<Face>::Resupply(i32 ammoRecord, i32 amount, i32 add) {
  projectileRecord = ammoRecord;
  ammo = add ? ammo + amount : amount;
  if (fireState == 1 && ammo > 0) fireState = 0;
}

template <class Face>
void CWeaponOf<Face>::SetAmmo(i32 amount, i32) {
  ammo = amount;
}

template <class Face>
i32 CWeaponOf<Face>::GetFiringHeight() {
  return i32(this->mountOffset.z & 0x1FFF);
}

template <class Face>
i32 CWeaponOf<Face>::GetWeaponKind() {
  const u32 type = RecordValue(*this, kWeaponValueType);
  if (type >= 14) return 1;
  if (type == 3 && projectileRecord >= 0) {
    const u32* projectile = GetRecord(projectileRecord);
    return projectile && projectile[kProjectileValueVariant] == 1 ? 3 : 4;
  }
  return kKindByType[type];
}

template <class Face>
i32 CWeaponOf<Face>::Firepower(i32 projectileValue) {
  if (projectileRecord < 0 || !TypeHasRating(RecordValue(*this, kWeaponValueType))) return -1;
  const u32* projectile = GetRecord(projectileRecord);
  return projectile ? i32(projectile[projectileValue]) : -1;
}

template <class Face>
bool CWeaponOf<Face>::Save(CStream& stream) {
  if (!CSubObjectOf<Face>::Save(stream)) return false;
  stream.WriteU8(fireState).WriteU16(weaponFlags);
  WriteRecordId(stream, projectileRecord);
  stream.WriteU32(u32(ammo));
  return true;
}

template <class Face>
bool CWeaponOf<Face>::Load(CStream& stream) {
  if (!CSubObjectOf<Face>::Load(stream)) return false;
  u32 count = 0;
  stream.ReadU8(fireState).ReadU16(weaponFlags);
  ReadRecordId(stream, projectileRecord);
  stream.ReadU32(count);
  ammo = i32(count);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

template class CWeaponOf<CObjectWeapon>;
template class CWeaponOf<CObjectHuman>;
