// How a weapon finds targets of its own: the carrier's search while it may fire at will, and
// a building weapon's look for a target it ranks higher.
#include "objects/owned_object.h"
#include "objects/owned_object_target_search.h"
#include "subobjects/weapon.h"

namespace {

// The timer is tested before it is lowered and must fall below zero, so after a search 61 calls
// return at once and the 62nd searches again.
constexpr i32 kRetargetPeriod = 60;

// The carrier's candidates in order, taken out of its shared list before any is engaged, so
// that nothing the engagement does can meet the list half read.
CTargetsInOrder TakeCandidatesInOrder(COwnedObject& carrier, u32 mask, u32 priorities, i32 radius) {
  carrier.CollectTargetsAround(mask, kSideEnemies, kKindAll, priorities, radius);
  return CTargetsInOrder(targetList);
}

}  // namespace

// Null both for a missing carrier and for one of another class; the cast is valid only after that
// class check.
template <class Face>
COwnedObject* CWeaponOf<Face>::GetOwnedCarrier() {
  CGeneric* carrier = this->ownerObject;
  if (!carrier || !IsOfClass(carrier->GetClassId(), kClassOwnedObject)) return nullptr;
  return static_cast<COwnedObject*>(carrier);
}

template <class Face>
void CWeaponOf<Face>::SearchTarget() {
  if (stateTimer > 0) {
    --stateTimer;
    return;
  }
  // Set before anything can return, so a search that finds nothing, or has no carrier, also waits
  // out the full period.
  stateTimer = HoldPeriod();
  COwnedObject* carrier = GetOwnedCarrier();
  if (!carrier) return;
  const u32 mask = GetSearchMask();
  const u32 priorities = RecordValue(*this, kWeaponValueTargetPriorities);
  const i32 radius = this->GetRange();
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  // Off a building the carrier names a single candidate. If it can't be fired at, no second choice
  // is tried until the next period. A nonzero answer from OnWeaponTargetFound keeps this weapon
  // from engaging the candidate itself.
  if (!OnBuilding()) {
    CRefPtr<CGeneric> candidate(carrier->FindTargetByPriority(mask, priorities, radius));
    if (!candidate) return;
    if (carrier->OnWeaponTargetFound(this, candidate.Get()) == 0 &&
        CanFireAtFrom(candidate.Get(), from, heading) == kPathClear)
      EngageTarget(candidate.Get(), -1);
    return;
  }
  CTargetsInOrder candidates = TakeCandidatesInOrder(*carrier, mask, priorities, radius);
  // On a building the list is walked in order until one candidate has a clear shot, so a blocked
  // favourite gives way to the next.
  while (CGeneric* candidate = candidates.Next()) {
    if (CanFireAtFrom(candidate, from, heading) != kPathClear) continue;
    EngageTarget(candidate, -1);
    return;
  }
}

template <class Face>
i32 CWeaponOf<Face>::SearchBetterTarget() {
  if (retargetTimer-- >= 0) return 0;
  retargetTimer = kRetargetPeriod;
  COwnedObject* carrier = GetOwnedCarrier();
  if (!carrier) return 0;
  // Without a target this is 0, so any candidate with a priority above zero is an improvement.
  const i32 current = GetTargetPriority(target.Get());
  const u32 priorities = RecordValue(*this, kWeaponValueTargetPriorities);
  CMapPos from;
  u8 heading = 0;
  GetMountPosition(&from, &heading);
  CTargetsInOrder candidates = TakeCandidatesInOrder(*carrier, GetSearchMask(), priorities, this->GetRange());
  while (CGeneric* candidate = candidates.Next()) {
    // Equal priority isn't enough, which keeps the weapon from swinging between targets of the
    // same rank. The comparison also comes before the far dearer line test.
    if (GetTargetPriority(candidate) <= current) continue;
    if (CanFireAtFrom(candidate, from, heading) != kPathClear) continue;
    EngageTarget(candidate, -1);
    return 1;
  }
  return 0;
}

// Each ability of the weapon adds its own kinds of target; a weapon with none of them gets an
// empty mask.
template <class Face>
u32 CWeaponOf<Face>::GetSearchMask() {
  u32 mask = 0;
  if (MayFireAtGround()) mask |= kTargetWater | kTargetGround;
  if (weaponFlags & kWeaponFiresAtAir) mask |= kTargetLandedAircraft;
  if (HasHardDamage() != 0) mask |= kTargetAllBuildings | kTargetAllUnits;
  if (HasSoftDamage() != 0) mask |= kTargetCrews;
  return mask;
}

template <class Face>
i32 CWeaponOf<Face>::GetTargetPriority(CGeneric* object) {
  if (!object) return 0;
  // Three priorities are packed in one word: squads in the low byte, buildings in the third,
  // everything else in the second. With 0x050301 a building ranks 5, a squad 1 and any other
  // object 3.
  const u32 priorities = RecordValue(*this, kWeaponValueTargetPriorities);
  const u32 id = object->GetClassId();
  if (IsOfClass(id, kClassBuilding)) return i32((priorities >> 16) & 0xFF);
  if (IsOfClass(id, kClassHumanSquad)) return i32(priorities & 0xFF);
  return i32((priorities >> 8) & 0xFF);
}

#define WEAPON_SEARCH_MEMBERS(Face)                            \
  template COwnedObject* CWeaponOf<Face>::GetOwnedCarrier();   \
  template void CWeaponOf<Face>::SearchTarget();               \
  template i32 CWeaponOf<Face>::SearchBetterTarget();          \
  template u32 CWeaponOf<Face>::GetSearchMask();               \
  template i32 CWeaponOf<Face>::GetTargetPriority(CGeneric*);

WEAPON_SEARCH_MEMBERS(CObjectWeapon)
WEAPON_SEARCH_MEMBERS(CObjectHuman)
