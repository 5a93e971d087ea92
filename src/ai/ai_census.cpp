// What the computer player knows of its enemy: the enemy's buildings by route distance from
// home, the nearest target, the enemy's forces by category (standing and on order), and its
// own units on order by classification flags.
#include "ai/ai_player.h"

#include <cstdlib>

#include "ai/ai_behaviours.h"
#include "buildings/building.h"
#include "core/object_list.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Doubles as the starting bound of the search in ChooseTarget and as the distance reported for no
// target, so a route of 100000 or more can never be chosen.
constexpr i32 kNoTargetDistance = 100000;

bool IsRegisteredObject(const CObjectBase* object) {
  return object && (object->flags & kFlagActive);
}

// The strength counter of a category: 13..23, 5, 6, 2 and 7, 8; -1 for the others.
i32 StrengthIndex(i32 category) {
  // Categories without a counter give -1, so callers must test the index before they use it on
  // counts. For example, 17 gives 0, 7 gives 3 and 9 gives -1.
  if (category >= 13 && category <= 23) return 0;
  switch (category) {
    case 5: return 1;
    case 6: return 2;
    case 2:
    case 7: return 3;
    case 8: return 4;
    default: return -1;
  }
}

template <class Visit>
void ForLive(CObjectList& list, Visit&& visit) {
  for (i32 i = -1; NextLive(list, i);)
    if (auto* object = AsGenericOrNull((*list)[i].Get())) visit(*object);
}

}  // namespace

// Lists at most one new building per call and then returns 1; 0 means nothing was added. Repeated
// calls therefore fill enemyBuildings step by step, with one route query at most in each.
i32 CAIPlayer::TrackEnemyBuildings() {
  CPlayer* enemy = GetEnemyWorldPlayer();
  CObjectList* buildings = enemy ? enemy->GetBuildings() : nullptr;
  // With no enemy, or an enemy without buildings, the old entries would be stale, so the whole
  // list goes.
  if (!buildings || !*buildings || (*buildings)->IsEmpty()) {
    enemyBuildings.RemoveAll();
    return 0;
  }
  for (i32 i = -1; NextLive(*buildings, i);) {
    auto* building = AsGenericOrNull((**buildings)[i].Get());
    if (!IsRegisteredObject(building)) continue;
    bool listed = false;
    for (const CAIObjectValue& entry : enemyBuildings) listed |= entry.object.Get() == building;
    if (listed) continue;
    CAIObjectValue entry;
    entry.object.Reset(building);
    // The distance is taken from homePosition as it is now. Listed buildings are skipped above, so
    // this method does not measure them again while they stay in the list.
    entry.value = GetRouteDistance(homePosition.x, homePosition.y, building->GetCellX(),
                                   building->GetCellY());
    enemyBuildings.Add(entry);
    return 1;
  }
  return 0;
}

namespace {

// Prunes enemyBuildings, takes the nearest building left, and looks at units only when no building
// qualifies.
CGeneric* ChooseTarget(CAIPlayer& ai, i32& outDistance, bool skipSites) {
  CPlayer* enemy = ai.GetEnemyWorldPlayer();
  // This early return leaves outDistance unwritten, so a caller has to look at the returned
  // pointer first.
  if (!enemy) return nullptr;
  CAIObjectValueArray& list = ai.enemyBuildings;
  // Runs backwards so that RemoveAt does not shift entries still to be visited. A building dropped
  // for lack of crew can be listed again by TrackEnemyBuildings, with a new distance.
  for (i32 i = list.GetSize() - 1; i >= 0; --i) {
    auto* building = dynamic_cast<COwnedObject*>(list[i].object.Get());
    if (!IsRegisteredObject(building) || building->GetPlayer() != enemy || !building->HasCrew())
      list.RemoveAt(i);
  }
  CGeneric* target = nullptr;
  i32 best = kNoTargetDistance;
  for (const CAIObjectValue& entry : list) {
    auto* building = AsGenericOrNull(entry.object.Get());
    if (skipSites) {
      auto* site = dynamic_cast<CBuilding*>(building);
      // The site is passed over for this choice but stays in the list, since the other variant may
      // still pick it.
      if (site && site->kind == kBuildingMoneySource) continue;
    }
    // Values of 0 or less are not usable for buildings, and the strict comparison lets the first
    // listed win a tie. Values 40, 25, 0, 25 give the second entry.
    if (entry.value > 0 && entry.value < best) {
      best = entry.value;
      target = building;
    }
  }
  if (!target) {
    ForLive(*enemy->GetUnits(), [&](CGeneric& unit) {
      if (!IsRegisteredObject(&unit)) return;
      const i32 d = ai.GetRouteDistance(ai.homePosition.x, ai.homePosition.y, unit.GetCellX(),
                                        unit.GetCellY());
      // Unlike the building test above, a distance of 0 is accepted here.
      if (d >= 0 && d < best) {
        best = d;
        target = &unit;
      }
    });
  }
  outDistance = target ? best : kNoTargetDistance;
  return target;
}

}  // namespace

CGeneric* CAIPlayer::ChooseNearestEnemyTarget(i32& outDistance) {
  return ChooseTarget(*this, outDistance, false);
}

CGeneric* CAIPlayer::ChooseNearestEnemyTargetNoSite(i32& outDistance) {
  return ChooseTarget(*this, outDistance, true);
}

// Adds to the counters without clearing them, so this and CountEnemyOrders can be summed into one
// strength.
void CAIPlayer::CountEnemyUnits(CAIEnemyStrength& strength) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!enemy) return;
  ForLive(*enemy->GetUnits(), [&](CGeneric& unit) {
    const i32 index = StrengthIndex(GetTypeCategory(unit.recordId));
    if (index >= 0) ++strength.counts[index];
  });
}

void CAIPlayer::CountEnemyOrders(CAIEnemyStrength& strength) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  if (!enemy) return;
  for (const CProductionQueue& queue : enemy->GetPendingOrders()) {
    const i32 index = StrengthIndex(GetTypeCategory(i32(queue.typeKey)));
    // A queue holds orders of one type key, so its whole length goes to one counter: three orders
    // of category 5 add 3 to counts[1].
    if (index >= 0) strength.counts[index] += queue.orders.GetSize();
  }
}

bool CAIPlayer::EnemyHasSlotBuilding(i32 slotA, i32 slotB) {
  CPlayer* enemy = GetEnemyWorldPlayer();
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemy || !enemyAI) return false;
  // The slots are resolved through the enemy's own AI, as it is the enemy's records that are
  // compared below.
  const i32 recordA = enemyAI->GetSlotRecord(slotA), recordB = enemyAI->GetSlotRecord(slotB);
  auto named = [&](i32 recordId) {
    // A slot without a record yields -1, which must not match an object or order that carries -1
    // as well.
    return recordId != -1 && (recordId == recordA || recordId == recordB);
  };
  bool found = false;
  ForLive(*enemy->GetBuildings(), [&](CGeneric& building) { found |= named(building.recordId); });
  for (const CProductionQueue& queue : enemy->GetPendingOrders())
    for (const CPurchaseOrder& order : queue.orders) found |= named(order.recordId);
  return found;
}

// Counts ordered and still queued requests alike, duplicates included. A type without a rating
// counts as a match; with mask 6, a rating of 4 counts and a rating of 1 does not.
i32 CAIPlayer::CountOrderedWithFlags(u32 mask) const {
  auto shares = [&](i32 recordId) {
    i32 rating = 0;
    return !GetTypeRating(recordId, rating) || (u32(rating) & mask) != 0;
  };
  i32 count = 0;
  for (i32 record : orderedRecords) count += shares(record);
  for (const CAIRequest& request : requestQueue) count += shares(request.recordId);
  return count;
}
