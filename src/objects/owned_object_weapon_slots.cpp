// The four weapon slots and nine crew seats of an owned object as containers, mount indices
// and the mesh points parts sit on.
#include "objects/owned_object.h"

namespace {

// Manages the parts mounted on an owned object in two fixed arrays, weapons and crew, and tells
// each part its container as it enters or leaves a slot. The templates do the slot work for both
// arrays and answer 1 or 0 for success; a slot of -1 means the first empty one, all of them, or
// the one holding the object, depending on the operation. Changes to the weapons also refresh the
// manned weapon range. Mount indices name a weapon, a part nested in it or a crew seat with one
// number.
constexpr i32 kFirstSeatPoint = 4;

template <i32 N>
i32 FirstEmpty(const CRefPtr<CGeneric> (&slots)[N]) {
  for (i32 i = 0; i < N; ++i)
    if (!slots[i]) return i;
  return -1;
}

template <i32 N>
i32 FindHolding(const CRefPtr<CGeneric> (&slots)[N], const CGeneric* object) {
  for (i32 i = 0; i < N; ++i)
    if (object && slots[i].Get() == object) return i;
  return -1;
}

void Empty(CRefPtr<CGeneric>& slot) {
  if (!slot) return;
  // The container is cleared while the slot still holds its reference, since the release may
  // destroy the object.
  slot->SetContainer(nullptr);
  slot.Release();
}

template <i32 N>
i32 ClearSlots(CRefPtr<CGeneric> (&slots)[N], i32 i) {
  // Clearing all slots answers 1 even if they were already empty, while a single empty slot
  // answers 0.
  if (i == -1) {
    for (CRefPtr<CGeneric>& slot : slots) Empty(slot);
    return 1;
  }
  if (i < 0 || i >= N || !slots[i]) return 0;
  Empty(slots[i]);
  return 1;
}

template <i32 N>
i32 RemoveFromSlots(CRefPtr<CGeneric> (&slots)[N], CGeneric* object, i32 i) {
  // A failed lookup gives -1, which the range test below rejects. A slot given by the caller must
  // hold exactly this object.
  if (i == -1) i = FindHolding(slots, object);
  if (i < 0 || i >= N || !object || slots[i].Get() != object) return 0;
  Empty(slots[i]);
  return 1;
}

// Stores object in slot i (-1: the first empty one); 0 for an occupied or unknown slot.
template <i32 N>
i32 FillSlot(CRefPtr<CGeneric> (&slots)[N], CGeneric* object, i32 i, CGeneric* container) {
  // In a full array this stays -1 and is refused by the range test.
  if (i == -1) i = FirstEmpty(slots);
  if (i < 0 || i >= N || slots[i]) return 0;
  slots[i].Reset(object);
  // There is no null test here, because SetWeapon and SetCrewMember turn a null object away before
  // they call.
  object->SetContainer(container);
  return 1;
}

}  // namespace

CGeneric* COwnedObject::GetWeapon(i32 slot) {
  return IsWeaponIndex(slot) ? weapons[slot].Get() : nullptr;
}

i32 COwnedObject::SetWeapon(CGeneric* object, i32 slot, i32 nested) {
  if (!object) return 0;
  // FillSlot handles -1 and an empty slot, and refuses an unknown one. An occupied slot takes the
  // object only when nested is set and the part in the slot accepts it as a weapon of its own.
  if (slot == -1 || !IsWeaponIndex(slot) || !weapons[slot]) {
    if (!FillSlot(weapons, object, slot, this)) return 0;
  } else if (!nested || !weapons[slot]->SetWeapon(object, -1, 0)) {
    return 0;
  }
  if (AsWeapon(object)) armedFlags |= kArmedWeapon;
  UpdateMannedWeaponRange();
  return 1;
}

i32 COwnedObject::ClearWeapon(i32 slot) {
  const i32 cleared = ClearSlots(weapons, slot);
  UpdateMannedWeaponRange();
  return cleared;
}

i32 COwnedObject::RemoveWeapon(CGeneric* object, i32 slot) {
  const i32 removed = RemoveFromSlots(weapons, object, slot);
  UpdateMannedWeaponRange();
  return removed;
}

void COwnedObject::UpdateMannedWeaponRange() {
  i32 longest = 0;
  for (i32 w = 0; w < kWeaponSlots; ++w) {
    CObjectWeapon* weapon = AsWeapon(GetWeapon(w));
    // The manned bit of slot w is the first weapon's bit shifted by w. The result depends on
    // crewFlags as well as on the weapons, so a change to those bits calls for a new update.
    if (weapon && (crewFlags & (kCrewFirstWeaponManned << w)) && weapon->GetFireRange() > longest)
      longest = weapon->GetFireRange();
  }
  // Capped before the cast to 16 bits: a range of 70000 becomes 65535, where the bare cast would
  // give 4464.
  mannedWeaponRange = u16(longest > 0xFFFF ? 0xFFFF : longest);
}

bool COwnedObject::HasMannedWeapon() const {
  constexpr u32 kAnyWeaponManned = kCrewFirstWeaponManned * 15;
  return (crewFlags & kAnyWeaponManned) != 0;
}

CGeneric* COwnedObject::GetCrewMember(i32 seat) {
  return seat >= 0 && seat < kCrewSeats ? crew[seat].Get() : nullptr;
}

CObjectHuman* COwnedObject::GetCrewHuman(i32 seat) { return AsHuman(GetCrewMember(seat)); }

i32 COwnedObject::SetCrewMember(CGeneric* object, i32 seat) {
  return object ? FillSlot(crew, object, seat, this) : 0;
}

i32 COwnedObject::ClearCrewMember(i32 seat) { return ClearSlots(crew, seat); }

i32 COwnedObject::RemoveCrewMember(CGeneric* object, i32 seat) {
  return RemoveFromSlots(crew, object, seat);
}

// Slot w gives 2 * w, the part nested in it 2 * w + 1, and seat s gives -2 - s, which leaves -1
// for not found. Slot 2 is 4, its nested part 5, and seat 3 is -5.
i32 COwnedObject::FindMountIndex(const CGeneric* object) {
  if (!object) return -1;
  for (i32 w = 0; w < kWeaponSlots; ++w)
    if (weapons[w].Get() == object) return 2 * w;
  for (i32 w = 0; w < kWeaponSlots; ++w)
    if (weapons[w] && weapons[w]->GetWeapon(0) == object) return 2 * w + 1;
  const i32 seat = FindHolding(crew, object);
  return seat >= 0 ? -2 - seat : -1;
}

CGeneric* COwnedObject::GetMountedPart(i32 mountIndex) {
  if (mountIndex >= 0) {
    CGeneric* weapon = GetWeapon(mountIndex / 2);
    // Reverses FindMountIndex: 5 / 2 picks slot 2, and the odd remainder asks for the part nested
    // there.
    if (!weapon || mountIndex % 2 == 0) return weapon;
    return weapon->GetWeapon(0);
  }
  return mountIndex <= -2 ? GetCrewMember(-2 - mountIndex) : nullptr;
}

// If the index leads to no weapon, position and turn keep what the caller put in them.
void COwnedObject::GetMountFiringPoint(i32 mountIndex, CMapPos* position, CByte3* turn) {
  if (CObjectWeapon* part = AsWeapon(GetMountedPart(mountIndex)))
    part->GetFiringPoint(position, turn);
}

void COwnedObject::GetMountPoint(const CGeneric* part, CMapPos* offset) {
  *offset = CMapPos();
  // Weapon slots use the mesh points of the same number and seats follow from point 4, so seat 2
  // sits on point 6. An unmounted part, a missing mesh or an undefined point leaves the offset at
  // zero.
  i32 point = FindHolding(weapons, part);
  if (point < 0) {
    const i32 seat = FindHolding(crew, part);
    if (seat < 0) return;
    point = seat + kFirstSeatPoint;
  }
  CObjectMesh* mesh = GetMesh(0);
  if (!mesh) return;
  const CMeshPoint at = mesh->GetPoint(point, angles.values[0]);
  if (at.x == kUndefinedMeshPoint) return;
  offset->x = u16(at.x);
  offset->y = u16(at.y);
  offset->z = u16(at.z);
}

void COwnedObject::GetMountAngles(const CGeneric* part, u8* a, u8* b) {
  const i32 slot = FindHolding(weapons, part);
  CObjectMesh* mesh = GetMesh(0);
  // Crew members, and weapons on an object without a mesh, get the fixed angles below.
  if (slot >= 0 && mesh) {
    mesh->GetSlotAngles(slot, a, b);
    return;
  }
  *a = 0;
  *b = 128;
}

void COwnedObject::NotifyShotHitOther(i32 weaponCode, CGeneric* intendedTarget,
                                      CGeneric* objectHit) {
  if (weaponCode == -1) return;
  if (CObjectWeapon* part = AsWeapon(GetMountedPart(weaponCode)))
    part->NotifyShotBlocked(intendedTarget, objectHit);
}
