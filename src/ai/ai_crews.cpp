// Crews for unmanned objects: crew units (categories 14..23) sent into unmanned sites, key
// buildings and armed vehicles, the delivery of a crew unit at the farthest unguarded site, and
// the crew ordered out of a key building.
#include "ai/ai_player.h"

#include <cstdlib>

#include "ai/ai_behaviours.h"
#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "ai/ai_orders.h"
#include "buildings/building.h"
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/route_search.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

// The category whose pool DirectCrewUnits sends out and RequestCrewDelivery refills.
constexpr i32 kDeliveredCategory = 23;
constexpr i32 kVehicleReach = 12;
constexpr i32 kRouteReach = 15;
constexpr i32 kCrewReach = 39;
constexpr i32 kBaseReach = 16;
constexpr i32 kMostDeliveredUnits = 3;
constexpr i32 kGuardReach = 12;
constexpr i32 kLastKeySlot = 13;
constexpr u32 kBridgeCellKind = 5;
// The order in which ManEmptyObjects draws on the pools; it names each category from 14 to 23
// once.
constexpr i32 kCrewOrder[] = {20, 18, 14, 15, 16, 17, 19, 21, 22, 23};

// Units already on their way into an object are passed over, so a repeated call does not redirect
// them.
bool IsEntering(CGeneric* unit) { return CurrentCommandOf(unit) == kCommandEnterCrew; }

// Steps along both axes added up: (10, 10) and (13, 6) are 7 apart.
i32 StepsApart(CGeneric& a, CGeneric& b) {
  return std::abs(a.GetCellX() - b.GetCellX()) + std::abs(a.GetCellY() - b.GetCellY());
}

}  // namespace

bool CAIPlayer::PoolsHoldUnits(i32 firstCategory, i32 lastCategory) const {
  for (i32 category = firstCategory; category <= lastCategory; ++category)
    if (!Pool(category).IsEmpty()) return true;
  return false;
}

// Gives -1 for a site without an entry, which RequestCrewDelivery treats as not eligible.
i32 CAIPlayer::SiteDistanceOf(CObjectBase* site) const {
  for (const CAIObjectValue& entry : siteDistances)
    if (entry.object.Get() == site) return entry.value;
  return -1;
}

// Looks at both stages, ordered and still queued, so that a type is not requested twice.
bool CAIPlayer::IsPending(i32 recordId) const {
  for (i32 ordered : orderedRecords)
    if (ordered == recordId) return true;
  for (const CAIRequest& request : requestQueue)
    if (request.recordId == recordId) return true;
  return false;
}

// Sends the units to unmanned sites first, and to vehicles when no unit could be given a site.
// Either way it ends by asking for a further delivery, and that result is what it returns.
i32 CAIPlayer::DirectCrewUnits() {
  CAIUnitPool& crews = Pool(kDeliveredCategory);
  if (!crews.IsEmpty()) {
    CAIObjectRefArray sites;
    // A working copy: assigned sites are taken out of it so that two units do not get the same
    // one, while siteList stays whole.
    for (const CObjectRef<>& site : siteList) sites.Add(CObjectRef<>(site.Get()));
    bool ordered = false;
    for (i32 u = 0; u < crews.GetSize(); ++u) {
      // Holds the unit for the length of the pass, so it stays valid even if starting the order
      // takes it out of the pool.
      CObjectRef<> held(crews[u].Get());
      auto* unit = AsGenericOrNull(held.Get());
      if (!unit || IsEntering(unit)) continue;
      // On a 256 x 256 map two cells are at most 510 steps apart, so the starting bound of 10000
      // excludes no site. On a tie the higher index wins, as the scan runs down with a strict
      // comparison.
      i32 best = kAIFarAway, chosen = -1;
      for (i32 s = sites.GetSize() - 1; s >= 0; --s) {
        auto* site = AsGenericOrNull(sites[s].Get());
        if (!site || HasCrewAboard(site)) continue;
        const i32 d = StepsApart(*unit, *site);
        if (d < best) {
          best = d;
          chosen = s;
        }
      }
      if (chosen < 0) continue;
      BeginAIOrder(unit, kCommandEnterCrew,
                   {.payload = static_cast<CGeneric*>(sites[chosen].Get())});
      // Has to follow the order, whose payload is read from this very element.
      sites.RemoveAt(chosen);
      ordered = true;
    }
    if (!ordered) {
      CAIObjectRefArray vehicles;
      for (i32 u = 0; u < crews.GetSize(); ++u)
        if (auto* unit = AsGenericOrNull(crews[u].Get()))
          CollectUnmannedUnitsNear(unit->GetCellX(), unit->GetCellY(), kVehicleReach, vehicles);
      i32 next = 0;
      // Vehicles are handed out in the order they were collected, one to each idle unit, without
      // looking for the nearest.
      for (i32 u = 0; u < crews.GetSize() && next < vehicles.GetSize(); ++u) {
        CObjectRef<> held(crews[u].Get());
        auto* unit = AsGenericOrNull(held.Get());
        if (!unit || IsEntering(unit)) continue;
        BeginAIOrder(unit, kCommandEnterCrew,
                     {.payload = static_cast<CGeneric*>(vehicles[next++].Get())});
      }
    }
  }
  return RequestCrewDelivery();
}

// Requests one more unit of category 23 for the farthest suitable site. Returns 0 when there is
// nothing to request.
i32 CAIPlayer::RequestCrewDelivery() {
  // No request while three units stand in the pool, a delivery cell is set or no site is free; a
  // negative deliveryX and deliveryY mean that none is set.
  if (Pool(kDeliveredCategory).GetSize() >= kMostDeliveredUnits || deliveryX >= 0 ||
      deliveryY >= 0 || freeSites == 0)
    return 0;
  const i32 record = FindTypeOfCategory(kDeliveredCategory);
  if (record == -1 || IsPending(record)) return 0;
  // Starting at 1 leaves out sites at distance 0 or 1.
  i32 best = 1;
  CGeneric* chosen = nullptr;
  for (i32 s = siteList.GetSize() - 1; s >= 0; --s) {
    auto* site = AsGenericOrNull(siteList[s].Get());
    if (!IsLiveObject(site) || !site->GetPlayer() || HasCrewAboard(site)) continue;
    const i32 d = SiteDistanceOf(site);
    if (d < 0 || d <= best || IsTargetOfAnyGroup(site)) continue;
    const i32 x = site->GetCellX(), y = site->GetCellY();
    // Tested before best is raised, so a guarded site does not hide a nearer open one: with
    // distances 8 and 20, the latter guarded, the site at 8 is chosen.
    if (EnemyHasSlotBuildingNear(kAIShelterSlot, x, y, kGuardReach) ||
        EnemyHasUnitCategoryNear(kAIGuardCategory, x, y, kGuardReach))
      continue;
    chosen = site;
    best = d;
  }
  if (!chosen) return 0;
  return AIBehaviours().QueueRequest(*this, record, kDeliveredCategory, chosen->GetCellX(),
                                     chosen->GetCellY(), 1);
}

// Rebuilds specialBuildings from scratch. The walk covers whole 4 x 4 blocks, so a building up to
// three cells beyond the reach of 16 can be included.
void CAIPlayer::CollectUnmannedKeyBuildings() {
  specialBuildings.RemoveAll();
  ForObjectsInBlocksAround(player, homePosition.x, homePosition.y, kBaseReach,
                           [&](CGeneric& object) {
                             if (!IsOfClassPath(&object, kClassBuilding) || HasCrewAboard(&object))
                               return;
                             const i32 slot = GetSlotOfRecord(object.recordId);
                             if (slot >= 0 && slot <= kLastKeySlot)
                               specialBuildings.Add(CObjectRef<>(&object));
                           });
}

void CAIPlayer::BuySpecialUnit() {
  const i32 record = ChooseSpecialUnitType();
  if (record != -1) AIBehaviours().BuyUnit(*this, record, 0, 0);
}

// Mans key buildings near home first. Vehicles on the enemy's route get their turn when no such
// building is left and an enemy is present.
i32 CAIPlayer::ManEmptyObjects() {
  CollectUnmannedKeyBuildings();
  if (specialBuildings.IsEmpty() && IsEnemyPresent()) return ManVehiclesOnEnemyRoute();
  // Nobody is available, so a unit is bought instead and the manning waits for a later call.
  if (!PoolsHoldUnits(14, 23)) {
    BuySpecialUnit();
    return 0;
  }
  i32 k = 0;
  for (const i32 category : kCrewOrder) {
    CAIUnitPool& pool = Pool(category);
    for (i32 i = pool.GetSize() - 1; i >= 0 && k < specialBuildings.GetSize(); --i) {
      // An order may shorten the pool during the loop, so the index is checked against the present
      // size before it is used.
      if (i >= pool.GetSize()) continue;
      CObjectRef<> held(pool[i].Get());
      auto* unit = AsGenericOrNull(held.Get());
      if (!unit || IsEntering(unit)) continue;
      // The counter k runs on across the categories and moves only for a usable unit, so each
      // building is given to one unit.
      CObjectRef<> building(specialBuildings[k++].Get());
      BeginAIOrder(unit, kCommandEnterCrew, {.payload = static_cast<CGeneric*>(building.Get())});
    }
    if (k >= specialBuildings.GetSize()) break;
  }
  return 1;
}

// Looks for unmanned vehicles along the route from home to the enemy's base and sends crew units
// into them. If none can be sent, groups go to the vehicles standing on cells of the bridge kind.
i32 CAIPlayer::ManVehiclesOnEnemyRoute() {
  CAIPlayer* enemyAI = GetEnemyAI();
  if (!enemyAI) return 0;
  i32 sx = homePosition.x, sy = homePosition.y;
  FindFreeCellNear(sx, sy, 10);
  CMapPos goal = enemyAI->homePosition;
  enemyAI->GetBasePosition(goal);
  i32 gx = goal.x, gy = goal.y;
  FindFreeCellNear(gx, gy, 10);
  CRegionRoute route;
  FindSectorRoute(sx, sy, 0, gx, gy, 0, 0, route);
  CAIObjectRefArray vehicles;
  for (i32 i = 0; i < route.GetSize(); ++i)
    CollectUnmannedUnitsNear(route[i]->x, route[i]->y, kRouteReach, vehicles);
  if (vehicles.IsEmpty()) return 0;
  // Category 23 is left out here, unlike in ManEmptyObjects; DirectCrewUnits looks after that
  // pool.
  if (!PoolsHoldUnits(14, 22)) {
    BuySpecialUnit();
    return 0;
  }
  bool ordered = false;
  for (i32 category = 14; category <= 22; ++category) {
    CAIUnitPool& pool = Pool(category);
    for (i32 i = 0; i < pool.GetSize(); ++i) {
      CObjectRef<> held(pool[i].Get());
      auto* unit = AsGenericOrNull(held.Get());
      if (!unit || IsEntering(unit)) continue;
      // Takes the first vehicle in the list within 39 cells on both axes, not the nearest.
      for (i32 v = 0; v < vehicles.GetSize(); ++v) {
        auto* vehicle = static_cast<CGeneric*>(vehicles[v].Get());
        if (!InSquare(vehicle->GetCellX(), vehicle->GetCellY(), unit->GetCellX(), unit->GetCellY(),
                      kCrewReach))
          continue;
        // The list may hold the last reference, so the vehicle is held before RemoveAt and can
        // still be passed to the order. The break below is needed too, as v no longer names the
        // same element.
        CObjectRef<> target(vehicle);
        vehicles.RemoveAt(v);
        BeginAIOrder(unit, kCommandEnterCrew, {.payload = vehicle});
        ordered = true;
        break;
      }
    }
  }
  if (ordered) return 1;
  for (const CObjectRef<>& entry : vehicles) {
    auto* vehicle = static_cast<CGeneric*>(entry.Get());
    const i32 x = vehicle->GetCellX(), y = vehicle->GetCellY();
    // The map test comes first because it guards the index into cellWords.
    if (IsCellOnMap(x, y) && CellKind(cellMaps.cellWords[CellIndex(x, y)]) == kBridgeCellKind)
      SendGroupsAtVehicle(vehicle);
  }
  return 1;
}

// Directs groups of all four types whose first member is within 15 cells of the vehicle on both
// axes to attack it, and has one squad per group give up a man as crew.
void CAIPlayer::SendGroupsAtVehicle(CGeneric* vehicle) {
  CObjectRef<> held(vehicle);
  for (i32 type = 0; type < 4; ++type) {
    CAIGroupList& list = groupLists[type];
    for (i32 g = list.GetSize() - 1; g >= 0; --g) {
      // Attack may change the group list, so the index is checked again and the group is held
      // while it is used.
      if (g >= list.GetSize()) continue;
      CObjectRef<> heldGroup(list[g].Get());
      auto* group = static_cast<CAIGroup*>(heldGroup.Get());
      CGeneric* leader = group->GetMember(0);
      const i32 lx = leader ? leader->GetCellX() : 0, ly = leader ? leader->GetCellY() : 0;
      if (!InSquare(lx, ly, vehicle->GetCellX(), vehicle->GetCellY(), kRouteReach)) continue;
      group->Attack(vehicle);
      for (i32 i = 0; i < group->GetMemberCount(); ++i) {
        CGeneric* member = group->GetMember(i);
        // A squad needs at least two men, so that one can leave and the squad still has somebody.
        // A null member fails the class test and is skipped.
        if (!IsOfClassPath(member, kClassHumanSquad) || member->GetCrewCount() <= 1) continue;
        BeginAIOrder(member, kCommandEnterSingleCrew, {.payload = vehicle});
        break;
      }
    }
  }
}

// Tries slots 11, 5, 7 and 13 in that order and empties the first building found; one building per
// call, 0 when none of the slots has one.
i32 CAIPlayer::EvacuateSlotBuilding() {
  for (const i32 slot : {11, 5, 7, 13}) {
    if (CBuilding* building = FirstBuildingOfSlot(slot)) {
      BeginAIOrder(building, kCommandExitCrew);
      return 1;
    }
  }
  return 0;
}
