// The owned object's target searches over the block grid and the game's target list.
#include "objects/target_search.h"

#include "objects/owned_object.h"

// One list with one cursor serves all owned objects: counting, rewinding, stepping and clearing
// through any of them act on this same targetList. Walks therefore cannot be nested, and clearing
// through one object ends the walk of another. A walk begins with Rewind, after which Next hands
// out the entries in list order until it answers null.
CTargetList targetList;

bool TargetScoreBelow(const CTargetEntry& a, const CTargetEntry& b) { return a.score < b.score; }

void CTargetList::Clear() {
  SetSize(0);
  cursor = kTargetCursorUnset;
}

void CTargetList::Sort() {}

bool CTargetList::Rewind() {
  // An empty list answers false and leaves the cursor where it was.
  if (size == 0) return false;
  cursor = 0;
  return true;
}

CGeneric* CTargetList::Next() {
  // At the end the cursor stays put, so further calls keep answering null until a rewind.
  if (cursor >= size) return nullptr;
  return static_cast<CGeneric*>(data[cursor++].object.Get());
}

void ClearTargetList() { targetList.Clear(); }

CGeneric* COwnedObject::FindBestTarget(u32, u32, u32, u8, u32, i32) { return nullptr; }
void COwnedObject::CollectTargets(u32, u32, u8, u32, const CMapPos&, i32) {}
void COwnedObject::CollectTargetsAround(u32 filter, u32 sides, u8 kinds, u32 priorities,
                                        i32 radius) {
  CollectTargets(filter, sides, kinds, priorities, position, radius);
}
void COwnedObject::SortTargets() { targetList.Sort(); }
i32 COwnedObject::GetTargetCount() { return targetList.GetSize(); }
bool COwnedObject::RewindTargets() { return targetList.Rewind(); }
CGeneric* COwnedObject::NextTarget() { return targetList.Next(); }
void COwnedObject::ClearTargets() { targetList.Clear(); }
CGeneric* COwnedObject::FindNearestEnemy(i32 radius) {
  // The priorities word is 0, so all classes share the same priority byte; FindTargetByPriority
  // passes the caller's bytes and filter instead.
  return FindBestTarget(kTargetAnyCombatant, kSideEnemies, kRuleNearest, kKindAll, 0, radius);
}
CGeneric* COwnedObject::FindTargetByPriority(u32 filter, u32 priorities, i32 radius) {
  return FindBestTarget(filter, kSideEnemies, kRuleNearest, kKindAll, priorities, radius);
}
CGeneric* COwnedObject::FindNearestUnitFirst(u32, u32, i32) { return nullptr; }
CGeneric* COwnedObject::FindNearestArtefact(u32, i32) { return nullptr; }
