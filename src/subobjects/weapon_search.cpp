// How a weapon finds targets of its own: the carrier's search while it may fire at will, and
// a building weapon's look for a target it ranks higher.
#include "subobjects/weapon.h"

template <class Face>
void CWeaponOf<Face>::SearchTarget() {}

template <class Face>
i32 CWeaponOf<Face>::SearchBetterTarget() {
  return 0;
}

template <class Face>
u32 CWeaponOf<Face>::GetSearchMask() {
  return 0;
}

template <class Face>
i32 CWeaponOf<Face>::HasHardDamage() {
  return -1;
}

template <class Face>
i32 CWeaponOf<Face>::HasSoftDamage() {
  return -1;
}

template <class Face>
i32 CWeaponOf<Face>::GetTargetPriority(CGeneric*) {
  return 0;
}

#define WEAPON_SEARCH_MEMBERS(Face)                            \
  template void CWeaponOf<Face>::SearchTarget();               \
  template i32 CWeaponOf<Face>::SearchBetterTarget();          \
  template u32 CWeaponOf<Face>::GetSearchMask();               \
  template i32 CWeaponOf<Face>::HasHardDamage();               \
  template i32 CWeaponOf<Face>::HasSoftDamage();               \
  template i32 CWeaponOf<Face>::GetTargetPriority(CGeneric*);

WEAPON_SEARCH_MEMBERS(CObjectWeapon)
WEAPON_SEARCH_MEMBERS(CObjectHuman)
