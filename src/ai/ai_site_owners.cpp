// Capturable sites and production points: the lists of both, who holds them, how far the
// sites lie from home, and a unit kept on the production point the player holds.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "buildings/building.h"
#include "buildings/passives/production_point.h"
#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "objects/level_objects.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Compared with a squared distance, so it stands for 1000 cells from home; a point that far away
// or farther is not taken as the target.
constexpr i64 kFarthestTarget = 1000000;
constexpr i32 kPointObjectCategory = 5;
constexpr i32 kGuardCategories[] = {8, 9, 7, 6, 5};

// A null object fails the cast and counts as no site, so callers may pass whatever the block walk
// gives them.
bool IsSite(CObjectBase* object) {
  auto* building = dynamic_cast<CBuilding*>(object);
  return building && building->IsInitialized() && building->kind == kBuildingMoneySource;
}

bool IsRegistered(const CObjectBase* object) { return object && (object->flags & kFlagActive); }

// Null and objects of other classes give -1, which IsPlayerNumber rejects, so they are counted
// like a point without an owner.
i32 OwnerNumberOf(const CObjectBase* object) {
  auto* point = dynamic_cast<const CProductionPoint*>(object);
  return point ? point->ownerSlot : -1;
}

bool IsPlayerNumber(i32 number) { return number >= 0 && number <= kAILastPlayerNumber; }

}  // namespace

// Rebuilds siteList from the map blocks under the world's rectangle. CountSiteOwners, MeasureSites
// and FortifySites read that list, so it has to be filled before they run.
i32 CAIPlayer::CollectSites() {
  siteList.RemoveAll();
  const CCellRect rect = AIWorldRect(player);
  // Blocks are 4 cells wide and the rectangle's far edge is exclusive, so the end is rounded up:
  // with x1 = 10 the bound is 13 >> 2 = 3, and blocks 0 to 2 cover cells 0 to 11.
  for (i32 bx = rect.x0 >> 2; bx < (rect.x1 + 3) >> 2; ++bx) {
    for (i32 by = rect.y0 >> 2; by < (rect.y1 + 3) >> 2; ++by) {
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* object) {
        if (IsSite(object)) siteList.Add(CObjectRef<>(object));
      });
    }
  }
  return !siteList.IsEmpty();
}

i32 CAIPlayer::CountSiteOwners() {
  ownSites = freeSites = enemySites = 0;
  const CPlayer* enemy = GetEnemyWorldPlayer();
  // Walks backwards so that RemoveAt moves only entries that were already counted.
  for (i32 i = siteList.GetSize() - 1; i >= 0; --i) {
    auto* site = dynamic_cast<COwnedObject*>(siteList[i].Get());
    if (!IsRegistered(site)) {
      siteList.RemoveAt(i);
      continue;
    }
    const CObjectOwner* owner = site->GetPlayer();
    const bool manned = site->HasCrew();
    // The order of the cases matters. A site without a crew is free even when the player or the
    // enemy owns it, while a manned site of a third player with a valid number enters none of the
    // three counts.
    if (!owner)
      ++freeSites;
    else if (owner == player && manned)
      ++ownSites;
    else if (enemy && owner == enemy && manned)
      ++enemySites;
    else if (!manned || owner->GetIffNumber() > kAILastPlayerNumber || owner->GetIffNumber() < 0)
      ++freeSites;
  }
  return 1;
}

i32 CAIPlayer::CollectProductionPoints() {
  productionPoints.RemoveAll();
  CLevel* world = player ? player->world : nullptr;
  if (!world || world->GetFirstProductionPoint() == 0) return 0;
  for (i32 position = world->GetFirstProductionPoint(); position != 0;) {
    u32 number = 0;
    i32 x = 0, y = 0, layer = 0;
    position = world->GetNextProductionPoint(position, number, x, y, layer);
    if (position == 0) break;
    CObjectRef<> found;
    if (FindProductionPointObject(x, y, layer, found, 0)) productionPoints.Add(found);
  }
  productionPointTarget = CMapPos{};
  // The player's assembly point wins over distance; without one, the point nearest home is taken.
  // A home with a zero coordinate counts as not set and leaves the target at zero.
  i32 ax = 0, ay = 0, alayer = 0;
  if (player->GetAssemblyPoint(ax, ay, alayer)) {
    productionPointTarget = CMapPos{u16(ax), u16(ay), 0};
  } else if (homePosition.x != 0 && homePosition.y != 0) {
    i64 best = kFarthestTarget;
    for (const CObjectRef<>& entry : productionPoints) {
      auto* point = AsGenericOrNull(entry.Get());
      if (!point) continue;
      const i64 dx = point->GetCellX() - homePosition.x, dy = point->GetCellY() - homePosition.y;
      // The strict comparison keeps the earlier point of the list when two are equally far.
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        productionPointTarget = CMapPos{u16(point->GetCellX()), u16(point->GetCellY()), 0};
      }
    }
  }
  return !productionPoints.IsEmpty();
}

i32 CAIPlayer::SurveyProductionPoints() {
  ownProductionPoints = freeProductionPoints = enemyProductionPoints = 0;
  const CPlayer* enemy = GetEnemyWorldPlayer();
  const i32 own = player ? player->GetIffNumber() : -1;
  const i32 rival = enemy ? enemy->GetIffNumber() : -1;
  for (i32 i = productionPoints.GetSize() - 1; i >= 0; --i) {
    const i32 owner = OwnerNumberOf(productionPoints[i].Get());
    if (owner == own)
      ++ownProductionPoints;
    else if (owner == rival && rival >= 0)
      ++enemyProductionPoints;
    else if (!IsPlayerNumber(owner))
      ++freeProductionPoints;
  }
  // A zero x means that CollectProductionPoints found no target, so there is nothing to guard.
  if (productionPointTarget.x == 0) return 1;
  const i32 tx = productionPointTarget.x, ty = productionPointTarget.y;
  CObjectRef<CMapObject> standing;
  // One of the player's units already on the cell is enough; no second one is sent.
  if (CMapObject* object = FindObjectAtCell(kPointObjectCategory, tx, ty, 0, standing, nullptr))
    if (IsOfClass(object->GetClassId(), kClassUnit) && object->GetPlayer() == player) return 1;
  // The categories are tried in the listed order, and the first pool whose leading entry can take
  // orders supplies the guard. The search ends there even if no order could be made.
  for (i32 category : kGuardCategories) {
    if (Pool(category).IsEmpty()) continue;
    auto* guard = dynamic_cast<COwnedObject*>(Pool(category)[0].Get());
    if (!guard) continue;
    CObjectRef<COrder> order = MakeMoveOrder(tx, ty, 0);
    if (order) guard->BeginOrder(order.Get());
    break;
  }
  return 1;
}

i32 CAIPlayer::MeasureSites() {
  siteDistances.RemoveAll();
  for (const CObjectRef<>& entry : siteList) {
    auto* site = AsGenericOrNull(entry.Get());
    if (!IsRegistered(site)) continue;
    const i32 distance =
        GetRouteDistance(homePosition.x, homePosition.y, site->GetCellX(), site->GetCellY());
    // A negative route length is left out, so siteDistances can be shorter than siteList and the
    // two must not be matched by index.
    if (distance < 0) continue;
    CAIObjectValue value;
    value.object = entry;
    value.value = distance;
    siteDistances.Add(value);
  }
  return 1;
}
