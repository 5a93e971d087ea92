// The shot: projectiles from the weapon's firing points at its target, the line shot that
// may hit what stands in the way, the beams of continuous fire, and the muzzle effects.
#include "subobjects/weapon.h"
#include "subobjects/weapon_shots.h"

CServiceSlot<IWeaponShots> weaponShots("weapon shots");

template <class Face>
i32 CWeaponOf<Face>::Shoot(i32&) {
  return kShotRefused;
}

template <class Face>
void CWeaponOf<Face>::GetMountPosition(CMapPos* outPos, u8* outHeading) {
  *outPos = CMapPos{};
  *outHeading = 0;
}

template <class Face>
void CWeaponOf<Face>::GetBarrelPoint(i32, CMapPos* outPos, CByte3* outAngles, i32) {
  *outPos = CMapPos{};
  *outAngles = CByte3{};
}

template <class Face>
void CWeaponOf<Face>::SpawnMuzzleEffect(const CMapPos&, const CByte3&, i32) {}

#define WEAPON_SHOT_MEMBERS(Face)                                                  \
  template i32 CWeaponOf<Face>::Shoot(i32&);                                       \
  template void CWeaponOf<Face>::GetMountPosition(CMapPos*, u8*);                  \
  template void CWeaponOf<Face>::GetBarrelPoint(i32, CMapPos*, CByte3*, i32);      \
  template void CWeaponOf<Face>::SpawnMuzzleEffect(const CMapPos&, const CByte3&, i32);

WEAPON_SHOT_MEMBERS(CObjectWeapon)
WEAPON_SHOT_MEMBERS(CObjectHuman)
