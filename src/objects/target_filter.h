// The candidate filter that every target search applies: whether an object in a searched
// block qualifies under the caller's filter, sides and kinds, and with which priority byte.
#pragma once

#include "core/base_objects.h"
#include "objects/map_scans.h"
#include "objects/object_owner.h"
#include "objects/owned_object.h"
#include "objects/owned_object_target_search.h"
#include "objects/top_objects.h"
#include "platform/types.h"

class CGeneric;
class CLevel;
class CMapObject;
class COwnedObject;

inline constexpr u16 kNoPlayerBlockBit = 1u << 15;
inline constexpr i32 kTargetRejected = -1;

// One search as the filter sees it, fixed before the first block is touched.
struct CTargetSearch {
  COwnedObject* searcher = nullptr;
  u32 filter = 0;
  u8 kinds = 0;
  u32 priorities = 0;
  // Players whose objects qualify by side.
  u16 sideMask = 0;
  // Blocks whose player mask shares none of these bits hold no candidate.
  u16 blockMask = 0;
  u16 viewerBit = 0;
  u16 friendMask = 0;
  CMapPos at;
  i32 level = 0;
  i32 radius = 0;
  CBlockRect clip;
};

// The world whose rectangle bounds the object's searches: its owner's, else the current one.
CLevel* SearchWorldOf(COwnedObject& searcher);
// The search around at for the searcher's owner; the radius is clamped to 0..31.
CTargetSearch MakeTargetSearch(COwnedObject& searcher, u32 filter, u32 sides, u8 kinds,
                               u32 priorities, const CMapPos& at, i32 radius);
// The candidate's priority byte (0..255), or kTargetRejected.
i32 RateTargetCandidate(const CTargetSearch& search, CMapObject& candidate);
// False only for a map object of class classId that RateTargetCandidate would surely reject
// for its side: it answers from the class id and plain fields, so that the many objects of the
// searcher's own side, and the effects, craters and marks of nobody, cost no virtual call.
inline bool MayQualifyBySide(const CTargetSearch& search, CMapObject& object, u32 classId) {
  const bool passives = (search.filter & (kTargetPassivesA | kTargetPassivesB)) != 0;
  if (passives && IsOfClass(classId, kClassPassive)) return true;
  const CObjectOwner* owner = nullptr;
  if (IsOfClass(classId, kClassOwnedObject))
    owner = static_cast<COwnedObject&>(object).player;
  else if (IsOfClass(classId, kClassProjectile) || object.container)
    return true;
  return owner && (owner->GetPlayerBit() & search.sideMask);
}

// Fine units: largest component plus half the middle plus a quarter of the smallest.
i32 TargetDistance(const CMapPos& from, const CMapPos& to);

// visit(candidate, priority) for each candidate of one block that passes the filter, in the
// block's list order; a block without a player of the search is never walked.
template <class F>
void ForEachTargetCandidateInBlock(const CTargetSearch& search, i32 block, F&& visit) {
  if (!(cellMaps.blockPlayerMask[block] & search.blockMask)) return;
  auto rate = [&](CMapObject& candidate) {
    const i32 priority = RateTargetCandidate(search, candidate);
    if (priority != kTargetRejected) visit(candidate, priority);
  };
  WalkBlockList(block, [&](CObjectBase* entry, u32 classId) {
    if (IsOfClass(classId, kClassMapObject)) {
      auto& object = *static_cast<CMapObject*>(static_cast<CGeneric*>(entry));
      if (object.IsInitialized() && MayQualifyBySide(search, object, classId)) rate(object);
      return false;
    }
    CGeneric* generic = AsGeneric(entry);
    CGeneric* top = generic ? generic->GetTopObject() : nullptr;
    if (top && IsOfClass(top->GetClassId(), kClassMapObject)) rate(*static_cast<CMapObject*>(top));
    return false;
  });
}

// The same for every block of the search's circle, row by row from the top and in each row
// from the west: the walk order that decides between equally good candidates.
template <class F>
void ForEachTargetCandidate(const CTargetSearch& search, F&& visit) {
  ForEachBlockInCircle(search.at.BlockX(), search.at.BlockY(), search.radius, search.clip,
                       [&](i32 block, i32, i32) {
                         ForEachTargetCandidateInBlock(search, block, visit);
                         return false;
                       });
}
