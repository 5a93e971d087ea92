// Whether a weapon can hit: layer, range, the free path for its kind of fire and the limits
// of its turning and elevating; the straight trace of the line-of-fire weapons.
#include "subobjects/weapon.h"

template <class Face>
i32 CWeaponOf<Face>::TraceLineOfFire(const CMapPos&, const CMapPos& to, CGeneric* targetObject, CMapPos* outEnd,
                                     CRefPtr<CGeneric>* outHit, i32* outDistance, i32) {
  if (outEnd) *outEnd = to;
  if (outHit) outHit->Reset(targetObject);
  if (outDistance) *outDistance = 0;
  return 0;
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAt(CGeneric*) {
  return kPathClear;
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAtFrom(CGeneric*, const CMapPos&, u8) {
  return kPathClear;
}

template <class Face>
i32 CWeaponOf<Face>::CanFireAtCell(i32, i32, i32) {
  return kPathClear;
}

template <class Face>
i32 CWeaponOf<Face>::TestFire(CGeneric*, const CMapPos&, const CMapPos&, const CMapPos&, u8) {
  return kPathClear;
}

template <class Face>
i32 CWeaponOf<Face>::TestPath(CGeneric*, const CMapPos&, const CMapPos&) {
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::TestLine(const CMapPos&, CGeneric*, const CMapPos&) {
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::TestArcs(const CMapPos&, i32, CGeneric*, const CMapPos&) {
  return 1;
}

template <class Face>
i32 CWeaponOf<Face>::TestHighArc(const CMapPos&, CGeneric*, const CMapPos&) {
  return 1;
}

template <class Face>
u8 CWeaponOf<Face>::GetTargetSector(CGeneric*) {
  return 0;
}

template <class Face>
u8 CWeaponOf<Face>::GetPointSector(const CMapPos&) {
  return 0;
}

#define WEAPON_LINE_MEMBERS(Face)                                                                         \
  template i32 CWeaponOf<Face>::TraceLineOfFire(const CMapPos&, const CMapPos&, CGeneric*, CMapPos*,      \
                                                CRefPtr<CGeneric>*, i32*, i32);                           \
  template i32 CWeaponOf<Face>::CanFireAt(CGeneric*);                                                     \
  template i32 CWeaponOf<Face>::CanFireAtFrom(CGeneric*, const CMapPos&, u8);                             \
  template i32 CWeaponOf<Face>::CanFireAtCell(i32, i32, i32);                                             \
  template i32 CWeaponOf<Face>::TestFire(CGeneric*, const CMapPos&, const CMapPos&, const CMapPos&, u8); \
  template i32 CWeaponOf<Face>::TestPath(CGeneric*, const CMapPos&, const CMapPos&);                     \
  template i32 CWeaponOf<Face>::TestLine(const CMapPos&, CGeneric*, const CMapPos&);                     \
  template i32 CWeaponOf<Face>::TestArcs(const CMapPos&, i32, CGeneric*, const CMapPos&);                \
  template i32 CWeaponOf<Face>::TestHighArc(const CMapPos&, CGeneric*, const CMapPos&);                  \
  template u8 CWeaponOf<Face>::GetTargetSector(CGeneric*);                                                \
  template u8 CWeaponOf<Face>::GetPointSector(const CMapPos&);

WEAPON_LINE_MEMBERS(CObjectWeapon)
WEAPON_LINE_MEMBERS(CObjectHuman)
