// The owned object's four weapon slots and the mount points of its parts.
#include "objects/owned_object.h"

// Fits parts into weapon slots and keeps each part's container in step with the slot holding it.
// SetWeapon takes the first free slot for -1; RemoveWeapon finds the part's slot and leaves the
// clearing to ClearWeapon.
CGeneric* COwnedObject::GetWeapon(i32 slot) { return IsWeaponIndex(slot) ? weapons[slot].Get() : nullptr; }

i32 COwnedObject::SetWeapon(CGeneric* object, i32 slot, i32 nested) {
  if (!object) return 0;
  if (slot == -1) {
    for (i32 i = 0; i < kWeaponSlots && slot == -1; ++i)
      if (!weapons[i]) slot = i;
    if (slot == -1) return 0;
  }
  if (!IsWeaponIndex(slot)) return 0;
  if (weapons[slot]) {
    // An occupied slot accepts the object only with nested set, by handing it to the fitted part.
    // Passing 0 on stops further nesting.
    if (!nested || !weapons[slot]->SetWeapon(object, -1, 0)) return 0;
  } else {
    weapons[slot].Reset(object);
    object->SetContainer(this);
  }
  if (IsOfClass(object->GetClassId(), kClassWeapon)) armedFlags |= 1;
  return 1;
}

i32 COwnedObject::ClearWeapon(i32 slot) {
  if (slot == -1) {
    for (CRefPtr<CGeneric>& weapon : weapons)
      if (weapon) {
        // The container is cleared first because Reset may drop the last reference to the part.
        weapon->SetContainer(nullptr);
        weapon.Reset(nullptr);
      }
    return 1;
  }
  if (!IsWeaponIndex(slot) || !weapons[slot]) return 0;
  weapons[slot]->SetContainer(nullptr);
  weapons[slot].Reset(nullptr);
  return 1;
}

i32 COwnedObject::RemoveWeapon(CGeneric* object, i32 slot) {
  if (slot == -1)
    for (i32 i = 0; i < kWeaponSlots && slot == -1; ++i)
      if (object && weapons[i].Get() == object) slot = i;
  if (!IsWeaponIndex(slot) || !object || weapons[slot].Get() != object) return 0;
  return ClearWeapon(slot);
}

void COwnedObject::GetMountPoint(const CGeneric*, CMapPos* offset) { *offset = CMapPos{}; }

void COwnedObject::GetMountAngles(const CGeneric*, u8* a, u8* b) {
  *a = 0;
  *b = 128;
}
