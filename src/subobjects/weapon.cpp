// The weapon body shared by weapons and humans: slots, ammunition, kind and ratings.
#include "subobjects/weapon.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "objects/object_creation.h"

namespace {

constexpr i32 kValueMountedPart = 21;
constexpr i32 kProjectileValueVariant = 40;

// Kind by weapon type 0..13; type 3 splits by its projectile's variant.
constexpr i32 kKindByType[14] = {1, 1, 2, 3, 5, 6, 7, 8, 9, 10, 1, 1, 0, 11};

bool TypeHasRating(u32 type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 13: return true;
    default: return false;
  }
}

CGeneric* ReadPart(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return nullptr;
  }
  return ReadObjectAs<CGeneric>(*archive, kClassGeneric);
}

void WritePart(CStream& stream, CGeneric* part) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (archive)
    archive->WriteObjectRef(part);
  else
    stream.SetState(kStreamFailed);
}

}  // namespace

CGeneric* FindOwnerObject(CGeneric* part) {
  for (CGeneric* up = part->container; up; up = up->container)
    if (IsOfClass(up->GetClassId(), kClassOwnedObject)) return up;
  return part->container;
}

template <class Face>
CWeaponOf<Face>::~CWeaponOf() {
  for (i32 seat = kInnerSeats - 1; seat >= 0; --seat) innerSeats[seat].Release();
  mountedPart.Release();
}

template <class Face>
void CWeaponOf<Face>::EmptySlot(CRefPtr<CGeneric>& slot) {
  if (!slot) return;
  slot->SetContainer(nullptr);
  slot.Release();
}

template <class Face>
void CWeaponOf<Face>::Uninitialize() {
  EmptySlot(mountedPart);
  for (CRefPtr<CGeneric>& seat : innerSeats) EmptySlot(seat);
  Face::Uninitialize();
}

template <class Face>
bool CWeaponOf<Face>::InitFromRecord(i32 id) {
  if (!Face::InitFromRecord(id)) return false;
  for (CRefPtr<CGeneric>& seat : innerSeats) seat.Release();
  weaponFlags = RecordValue(*this, kWeaponValueUsesAmmo) ? kWeaponUsesSupply : 0;
  return true;
}

template <class Face>
void CWeaponOf<Face>::CreateParts(i32 flag) {
  if (this->container) this->container->GetMountPoint(this, &mountOffset);
  CGeneric* owner = FindOwnerObject(this);
  CObjectOwner* player = owner ? owner->GetPlayer() : nullptr;
  if (!flag) {
    if (mountedPart) mountedPart->CreateParts(flag);
    return;
  }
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
  const i32 partId = i32(RecordValue(*this, kValueMountedPart));
  if (partId < 0 || !this->record) {
    if (mountedPart) mountedPart->CreateParts(flag);
    return;
  }
  const i32 version = player ? player->GetUpdatedObjectRecord(partId) : -1;
  CGeneric* part = CreateObjectFromRecord(version >= 0 ? version : partId, nullptr, 0);
  if (!part) return;
  SetWeapon(part, -1, 0);
  part->CreateParts(flag);
  part->Release();
}

template <class Face>
CGeneric* CWeaponOf<Face>::GetWeapon(i32) {
  return mountedPart.Get();
}

template <class Face>
i32 CWeaponOf<Face>::SetWeapon(CGeneric* part, i32, i32) {
  if (!part) return 0;
  mountedPart.Reset(part);
  part->SetContainer(this);
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::ClearWeapon(i32) {
  if (!mountedPart) return 0;
  EmptySlot(mountedPart);
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::RemoveWeapon(CGeneric*, i32) {
  return ClearWeapon(-1);
}

template <class Face>
CGeneric* CWeaponOf<Face>::GetCrewMember(i32 seat) {
  return seat >= 0 && seat < kInnerSeats ? innerSeats[seat].Get() : nullptr;
}

template <class Face>
i32 CWeaponOf<Face>::SetCrewMember(CGeneric* object, i32 seat) {
  if (!object) return 0;
  if (seat == -1)
    for (i32 s = 0; s < kInnerSeats && seat < 0; ++s)
      if (!innerSeats[s]) seat = s;
  if (seat < 0 || seat >= kInnerSeats || innerSeats[seat]) return 0;
  innerSeats[seat].Reset(object);
  object->SetContainer(this);
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::ClearCrewMember(i32 seat) {
  if (seat == -1) {
    for (CRefPtr<CGeneric>& each : innerSeats) EmptySlot(each);
    return 1;
  }
  if (seat < 0 || seat >= kInnerSeats) return 0;
  EmptySlot(innerSeats[seat]);
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::RemoveCrewMember(CGeneric* object, i32 seat) {
  if (seat == -1)
    for (i32 s = 0; s < kInnerSeats && seat < 0; ++s)
      if (object && innerSeats[s].Get() == object) seat = s;
  if (seat < 0 || seat >= kInnerSeats || !object || innerSeats[seat].Get() != object) return 0;
  EmptySlot(innerSeats[seat]);
  return 1;
}

template <class Face>
u16 CWeaponOf<Face>::GetAmmo() {
  return u16(ammo + (mountedPart ? mountedPart->GetAmmo() : 0));
}

template <class Face>
u16 CWeaponOf<Face>::GetMaxAmmo() {
  return u16(RecordValue(*this, kWeaponValueMaxAmmo) + (mountedPart ? mountedPart->GetMaxAmmo() : 0));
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
  return i32(mountOffset.z & 0x1FFF);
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
i32 CWeaponOf<Face>::DealsDamage(i32 projectileValue) {
  if (projectileRecord < 0) return -1;
  const u32* projectile = GetRecord(projectileRecord);
  if (!projectile) return -1;
  return i32(projectile[projectileValue]) > 0 ? 1 : 0;
}

template <class Face>
i32 CWeaponOf<Face>::Firepower(i32 projectileValue) {
  if (projectileRecord < 0 || !TypeHasRating(RecordValue(*this, kWeaponValueType))) return -1;
  const u32* projectile = GetRecord(projectileRecord);
  return projectile ? i32(projectile[projectileValue]) : -1;
}

template <class Face>
bool CWeaponOf<Face>::Save(CStream& stream) {
  if (!Face::Save(stream)) return false;
  WritePart(stream, mountedPart.Get());
  for (CRefPtr<CGeneric>& seat : innerSeats) WritePart(stream, seat.Get());
  mountOffset.Save(stream);
  stream.WriteU8(fireState).WriteU16(weaponFlags);
  WriteRecordId(stream, projectileRecord);
  stream.WriteU32(u32(ammo));
  return true;
}

template <class Face>
bool CWeaponOf<Face>::Load(CStream& stream) {
  if (!Face::Load(stream)) return false;
  mountedPart.Attach(ReadPart(stream));
  for (CRefPtr<CGeneric>& seat : innerSeats) seat.Attach(ReadPart(stream));
  mountOffset.Load(stream);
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
