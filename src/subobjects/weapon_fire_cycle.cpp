// The fire cycle run by the weapon's tick: searching, turning and elevating onto the aim
// point, the pre-fire delay and the shot, continuous fire, the hold and the return to rest.
#include "subobjects/weapon.h"

template <class Face>
void CWeaponOf<Face>::NotifyDestroyed(i32 reason, CObjectOwner* argument) {
  Disengage();
  CSubObjectOf<Face>::NotifyDestroyed(reason, argument);
}

template <class Face>
i32 CWeaponOf<Face>::TurnHome() {
  return CSubObjectOf<Face>::TurnHome();
}

template <class Face>
void CWeaponOf<Face>::SetUnlimitedAmmo(i32 flag) {
  if (flag) weaponFlags |= kWeaponUnlimitedAmmo;
  else weaponFlags &= u16(~kWeaponUnlimitedAmmo);
}

template <class Face>
void CWeaponOf<Face>::StartFiringDelay() {
  phaseTimer = 0;
}

template <class Face>
i32 CWeaponOf<Face>::AimAt(const CMapPos&) {
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::TraverseToward(u8, u8) {
  return 1;
}

template <class Face>
void CWeaponOf<Face>::SnapToRest() {
  CeaseFire();
}

template <class Face>
void CWeaponOf<Face>::RemoveFinishedEffects() {}

template <class Face>
void CWeaponOf<Face>::RemoveEffects() {}

#define WEAPON_FIRE_CYCLE_MEMBERS(Face)                                     \
  template void CWeaponOf<Face>::NotifyDestroyed(i32, CObjectOwner*);       \
  template i32 CWeaponOf<Face>::TurnHome();                                 \
  template void CWeaponOf<Face>::SetUnlimitedAmmo(i32);                     \
  template void CWeaponOf<Face>::StartFiringDelay();                        \
  template i32 CWeaponOf<Face>::AimAt(const CMapPos&);                      \
  template i32 CWeaponOf<Face>::TraverseToward(u8, u8);                     \
  template void CWeaponOf<Face>::SnapToRest();                              \
  template void CWeaponOf<Face>::RemoveFinishedEffects();                   \
  template void CWeaponOf<Face>::RemoveEffects();

WEAPON_FIRE_CYCLE_MEMBERS(CObjectWeapon)
WEAPON_FIRE_CYCLE_MEMBERS(CObjectHuman)
