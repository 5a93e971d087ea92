// The owned object's target searches over the block grid and the game's target list.
#include "objects/owned_object_target_search.h"

#include <utility>

#include "gamedata/level.h"
#include "objects/nearest_target.h"
#include "objects/owned_object.h"
#include "objects/target_filter.h"

// Finds targets for an owned object in two ways: the Find methods return one best candidate
// straight from a scan, while CollectTargets stores the candidates in the shared targetList to be
// sorted and read later. A reader of the list collects, sorts if the order matters, rewinds, and
// then reads until it gets null. There is one list for all objects, so the next collection
// discards the previous result, whoever asked for it. CTargetsInOrder instead takes the entries
// into storage of its own and partitions them only as far as the reading goes.
CTargetList targetList;

namespace {

constexpr i32 kNoValue = 0x7FFFFFFF;
constexpr i32 kArtefactKindValue = 45;

bool IsKnownRule(u32 rule) {
  return rule == kRuleNearest || rule == kRuleFewestHitPoints || rule == kRuleMostHitPoints ||
         rule == kRuleMostDamaged || rule == kRuleMostDamagedToo;
}

// The candidate's value under the rule; false when the rule leaves it out.
bool ValueUnderRule(u32 rule, const CTargetSearch& search, CMapObject& candidate, i32* value) {
  if (rule == kRuleNearest) {
    *value = TargetDistance(search.at, candidate.position);
    return true;
  }
  const i32 hitPoints = candidate.GetHitPoints();
  if (rule == kRuleFewestHitPoints || rule == kRuleMostHitPoints) {
    *value = hitPoints;
    return true;
  }
  const i32 maximum = candidate.GetMaxHitPoints();
  // Undamaged candidates are left out, and so are those without a positive maximum, which also
  // keeps zero out of the division below. With 30 of 40 hit points the value is 75, so the most
  // damaged candidate has the lowest value.
  if (maximum <= 0 || hitPoints >= maximum) return false;
  *value = 100 * hitPoints / maximum;
  return true;
}

}  // namespace

bool TargetScoreBelow(const CTargetEntry& a, const CTargetEntry& b) { return a.score < b.score; }

void CTargetList::Clear() {
  SetSize(0);
  cursor = kTargetCursorUnset;
}

namespace {

// One step of the list's quicksort over data[lo..hi]: afterwards data[lo..j] and data[i..hi]
// are left to sort, the left first.
void PartitionTargets(CTargetEntry* data, i32 lo, i32 hi, i32& i, i32& j) {
  // The pivot is copied because the swaps can move the element it came from. Scores 5, 1, 3 have
  // pivot 1: 5 and 1 are swapped, leaving 0..0 and 1..2 to sort.
  const CTargetEntry pivot = data[(lo + hi) / 2];
  i = lo;
  j = hi;
  for (;;) {
    while (TargetScoreBelow(data[i], pivot)) ++i;
    while (TargetScoreBelow(pivot, data[j])) --j;
    if (i > j) break;
    std::swap(data[i], data[j]);
    ++i;
    --j;
    // When the indices meet on one element, it stays in both remaining ranges. Sorting the left
    // range puts its largest score there, and the right range then takes it up again.
    if (i >= j) break;
  }
}

}  // namespace

void CTargetList::SortRange(i32 lo, i32 hi) {
  i32 i = 0, j = 0;
  PartitionTargets(data, lo, hi, i, j);
  if (lo < j) SortRange(lo, j);
  if (i < hi) SortRange(i, hi);
}

void CTargetList::Sort() {
  // An empty list must not reach the partition, which reads a middle element before it tests
  // anything.
  if (size > 1) SortRange(0, size - 1);
}

CTargetsInOrder::CTargetsInOrder(CTargetList& list) {
  entries.reserve(size_t(list.GetSize()));
  // With the entries moved out, the shared list can be filled again while this object is still
  // being read.
  for (CTargetEntry& entry : list) entries.push_back(std::move(entry));
  list.Clear();
  // One range over all entries stands for a sort not yet begun; with fewer than two there is
  // nothing to order.
  if (entries.size() > 1) unsorted.emplace_back(0, i32(entries.size()) - 1);
}

CGeneric* CTargetsInOrder::Next() {
  if (cursor >= i32(entries.size())) return nullptr;
  const i32 at = cursor++;
  // The ranges are ordered as the sort's recursion orders them, left before right, so the
  // entry is in its place once no range left to sort starts at or before it.
  while (!unsorted.empty() && unsorted.back().first <= at) {
    const auto [lo, hi] = unsorted.back();
    unsorted.pop_back();
    i32 i = 0, j = 0;
    PartitionTargets(entries.data(), lo, hi, i, j);
    // The right part is pushed first so that the left one lies on top and is split next, as in
    // SortRange. For scores 5, 1, 3 the first read splits 0..2, pushes only 1..2 and returns the
    // entry with score 1 while the other two are still unsorted.
    if (i < hi) unsorted.emplace_back(i, hi);
    if (lo < j) unsorted.emplace_back(lo, j);
  }
  return static_cast<CGeneric*>(entries[size_t(at)].object.Get());
}

bool CTargetList::Rewind() {
  if (size == 0) return false;
  cursor = 0;
  return true;
}

CGeneric* CTargetList::Next() {
  // The unset cursor lies above any real size, so the upper test also makes a list that was not
  // rewound read as ended.
  if (cursor < 0 || cursor >= size) return nullptr;
  return static_cast<CGeneric*>(data[cursor++].object.Get());
}

void ClearTargetList() { targetList.Clear(); }

CGeneric* COwnedObject::FindBestTarget(u32 filter, u32 sides, u32 rule, u8 kinds, u32 priorities,
                                       i32 radius) {
  // An unknown rule has to stop here, because ValueUnderRule would handle it as a damage rule.
  if (!IsKnownRule(rule)) return nullptr;
  const CTargetSearch search =
      MakeTargetSearch(*this, filter, sides, kinds, priorities, position, radius);
  CMapObject* nearest = nullptr;
  // If the priority search reports success, its answer stands; otherwise the nearest rule goes
  // through the general scan like the others.
  if (rule == kRuleNearest && FindNearestTargetByPriority(search, &nearest)) return nearest;
  const bool larger = rule == kRuleMostHitPoints;
  CGeneric* best = nullptr;
  i32 bestPriority = 0;
  // The start value loses to the first real one: -1 is below zero hit points, and kNoValue is the
  // largest i32.
  i32 bestValue = larger ? -1 : kNoValue;
  ForEachTargetCandidate(search, [&](CMapObject& candidate, i32 priority) {
    if (priority < bestPriority) return;
    i32 value = 0;
    if (!ValueUnderRule(rule, search, candidate, &value)) return;
    // A higher priority wins even with a worse value: at priority 2, distance 900 replaces
    // distance 100 at priority 1. The value decides only within one priority, and a tie keeps the
    // candidate found first.
    if (priority > bestPriority || (larger ? value > bestValue : value < bestValue)) {
      best = &candidate;
      bestValue = value;
      bestPriority = priority;
    }
  });
  return best;
}

void COwnedObject::CollectTargets(u32 filter, u32 sides, u8 kinds, u32 priorities,
                                  const CMapPos& at, i32 radius) {
  targetList.Clear();
  const CTargetSearch search = MakeTargetSearch(*this, filter, sides, kinds, priorities, at, radius);
  ForEachTargetCandidate(search, [&](CMapObject& candidate, i32 priority) {
    CTargetEntry entry;
    entry.object.Reset(&candidate);
    // Priority outranks distance as long as the distance stays below 65536. Priority 2 at distance
    // 500 scores 98 * 65536 + 500 = 6423028, ahead of priority 1 at distance 10 with 6488074.
    entry.score = ((100 - priority) << 16) + TargetDistance(at, candidate.position);
    targetList.Add(std::move(entry));
  });
  targetList.cursor = kTargetCursorUnset;
}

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
  return FindBestTarget(kTargetAnyCombatant, kSideEnemies, kRuleNearest, kKindAll, 0, radius);
}

CGeneric* COwnedObject::FindTargetByPriority(u32 filter, u32 priorities, i32 radius) {
  return FindBestTarget(filter, kSideEnemies, kRuleNearest, kKindAll, priorities, radius);
}

CGeneric* COwnedObject::FindNearestUnitFirst(u32 filter, u32 priorities, i32 radius) {
  if (priorities != 0) return FindTargetByPriority(filter, priorities, radius);
  const CTargetSearch search =
      MakeTargetSearch(*this, filter, kSideEnemies, kKindAll, 0, position, radius);
  CGeneric* best = nullptr;
  bool bestIsUnit = false;
  bool bestIsBuilding = false;
  i32 bestDistance = kNoValue;
  ForEachTargetCandidate(search, [&](CMapObject& candidate, i32) {
    const u32 id = candidate.GetClassId();
    const bool isUnit = IsOfClass(id, kClassUnit);
    if (bestIsUnit && !isUnit) return;
    const i32 distance = TargetDistance(position, candidate.position);
    // A unit replaces a building at any distance, and from then on only nearer units count. With a
    // building at 100 and a unit at 900, the unit is returned.
    if ((isUnit && bestIsBuilding) || distance < bestDistance) {
      best = &candidate;
      bestIsUnit = isUnit;
      bestIsBuilding = IsOfClass(id, kClassBuilding);
      bestDistance = distance;
    }
  });
  return best;
}

CGeneric* COwnedObject::FindNearestArtefact(u32 kindMask, i32 radius) {
  const u16 viewer = player ? player->GetPlayerBit() : 0;
  const i32 level = GetLevel();
  CBlockRect clip;
  if (CLevel* world = SearchWorldOf(*this)) clip = BlocksOfWorld(world->rect);
  CGeneric* best = nullptr;
  i32 bestDistance = kNoValue;
  ForEachBlockInCircle(position.BlockX(), position.BlockY(), radius, clip, [&](i32 block, i32, i32) {
    // The block's mask is tested first, so objects are walked only in blocks that carry the
    // no-player bit.
    if (!(cellMaps.blockPlayerMask[block] & kNoPlayerBlockBit)) return false;
    WalkTopObjects(block, [&](CMapObject& candidate) {
      if (!IsOfClass(candidate.GetClassId(), kClassArtefact) ||
          !(RecordValue(candidate, kArtefactKindValue) & kindMask) ||
          !candidate.IsVisibleTo(viewer) || candidate.GetLevel() != level)
        return false;
      const i32 distance = TargetDistance(position, candidate.position);
      if (distance < bestDistance) {
        best = &candidate;
        bestDistance = distance;
      }
      // The walk goes on after a match, since a later object or block may hold a nearer artefact.
      return false;
    });
    return false;
  });
  return best;
}
