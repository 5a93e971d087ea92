// The construction plan: what to build where, base buildings first; ordering the first entry
// with the player's order 291, after which it waits among the started constructions until a
// construction unit places it.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_production_list.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {

// Slots 0 to 8 are the base buildings that AddToPlan puts ahead of the rest.
constexpr i32 kLastBaseSlot = 8;
constexpr i32 kDefenceSearchRange = 8;
constexpr u32 kPlanBit12 = 1u << 12;
constexpr u32 kPlanBit13 = 1u << 13;

// Values outside 0..3 become 0 rather than wrapping, so 5 gives 0, not 1.
i32 ValidRotation(i32 rotation) { return rotation >= 0 && rotation <= 3 ? rotation : 0; }

// Coordinates are cut to 0..255, and the slot sits in the upper half of value: slot 10 is stored
// as 0xA0000. The code here finds the slot again from recordId, not from value.
CAIBuildSite SiteEntry(i32 x, i32 y, i32 rotation, i32 slot, i32 recordId) {
  return CAIBuildSite{CMapPos{u16(x & 255), u16(y & 255), 0}, u32(rotation), u32(slot) << 16,
                      recordId};
}

bool IsDefenceSlot(i32 slot) { return slot == 10 || slot == 12 || slot == 13; }

}  // namespace

// Returns 1 once the entry is in the plan, 0 when the building's production state is not 1.
i32 CAIPlayer::AddToPlan(i32 x, i32 y, i32 rotation, i32 recordId) {
  rotation = ValidRotation(rotation);
  if (ProductionStateOfBuilding(player, recordId) != 1) return 0;
  const i32 slot = GetSlotOfRecord(recordId);
  const CAIBuildSite entry = SiteEntry(x, y, rotation, slot, recordId);
  i32 at = constructionPlan.GetSize();
  // A base building goes before the first entry with a slot above 8, behind the base buildings
  // already planned. With slots 2, 5, 10, 12 in the plan, slot 7 lands at index 2, while slot 10
  // or a record without a slot goes to the end.
  if (slot >= 0 && slot <= kLastBaseSlot) {
    for (i32 i = 0; i < constructionPlan.GetSize(); ++i) {
      if (GetSlotOfRecord(constructionPlan[i].recordId) > kLastBaseSlot) {
        at = i;
        break;
      }
    }
  }
  constructionPlan.InsertAt(at, entry);
  CObjectRef<> hold;
  // The cells are reserved now so that later site searches can take the plan into account. Without
  // a prototype the entry stays planned, just without a reservation.
  if (CMapObject* prototype = AIPrototype(player, recordId, rotation, hold)) {
    ReserveSiteFootprint(*prototype, x, y);
    ReserveAroundObject(*prototype, x, y);
  }
  return 1;
}

i32 CAIPlayer::PlanBuildingNear(i32 slot, i32 x, i32 y, i32 skipClearance) {
  const i32 recordId = GetSlotRecord(slot);
  CObjectRef<> hold;
  CMapObject* prototype = AIPrototype(player, recordId, 0, hold);
  if (!prototype) return 0;
  // A negative x or y asks for a search that starts at home.
  const bool fromHome = x < 0 || y < 0;
  const i32 startX = fromHome ? homePosition.x : x & 255;
  const i32 startY = fromHome ? homePosition.y : y & 255;
  i32 siteX = 0, siteY = 0;
  if (!FindBuildingSite(prototype, startX, startY, 0, siteX, siteY, skipClearance)) return 0;
  return AddToPlan(siteX, siteY, 0, recordId);
}

// Returns 2 when the slot already has a building or site at that cell, 0 when it cannot be placed,
// otherwise the result of AddToPlan.
i32 CAIPlayer::PlanBuildingAt(i32 slot, i32 x, i32 y, i32 rotation) {
  rotation = ValidRotation(rotation);
  if (HasSlotBuildingAt(x, y, slot) || HasSlotSiteAt(x, y, slot)) return 2;
  const i32 recordId = GetSlotRecord(slot);
  CObjectRef<> hold;
  CMapObject* prototype = AIPrototype(player, recordId, rotation, hold);
  if (!prototype || !CanPlaceBuilding(*prototype, x, y, rotation)) return 0;
  return AddToPlan(x, y, rotation, recordId);
}

// The result steers StartPlannedConstruction: 0 ends its turn without removing the entry there,
// while 1 (ordered) and 2 (not possible) make it drop the entry.
i32 CAIPlayer::OrderConstruction(i32 x, i32 y, i32 rotation, i32 recordId) {
  rotation = ValidRotation(rotation);
  const i32 slot = GetSlotOfRecord(recordId);
  if (!player) return 2;
  // This branch removes the plan's head itself and returns 0 so that the caller does not remove a
  // second one. It relies on being called for constructionPlan[0].
  if ((slot == 6 || slot == 8) && player->capacityTotal < kAIExpensiveStorage) {
    constructionPlan.RemoveAt(0);
    productionMode = 0;
    return 0;
  }
  if (ProductionStateOfBuilding(player, recordId) != 1) return 2;
  // The entry stays at the head of the plan and is tried again on a later call.
  if (!player->CanBuyBuilding(recordId)) return 0;
  COrder* order = new COrder(kOrderBuyBuilding);
  if (!order) return 0;
  order->firstPoint[0] = u8(x);
  order->firstPoint[1] = u8(y);
  order->secondPoint[0] = u8(rotation);
  order->firstRecordId = recordId;
  const i32 done = player->ExecuteOrder(order);
  // The order is released whether or not it was carried out, so this must stay ahead of the return
  // below.
  order->Release();
  if (!done) return 0;
  startedConstructions.Add(SiteEntry(x, y, rotation, slot, recordId));
  CObjectRef<> hold;
  if (CMapObject* prototype = AIPrototype(player, recordId, rotation, hold)) {
    ReserveSiteFootprint(*prototype, x, y);
    ReserveAroundObject(*prototype, x, y);
  }
  return 1;
}

// Upgrades planned defences, drops sites near enemy defences, then tries to order the first entry.
i32 CAIPlayer::StartPlannedConstruction() {
  const i32 r10 = GetSlotRecord(10), r12 = GetSlotRecord(12), r13 = GetSlotRecord(13);
  const bool to13 = CanBuildSlot(13) == 1 && (featureWord3 & kPlanBit13);
  const bool to12 = CanBuildSlot(12) == 1 && (featureWord3 & kPlanBit12);
  // Backwards, because entries are removed on the way. The upgrade prefers slot 13 to slot 12, and
  // a slot 12 entry can only move up to 13.
  for (i32 i = constructionPlan.GetSize() - 1; i >= 0; --i) {
    CAIBuildSite& entry = constructionPlan[i];
    if (entry.recordId == r10 && r10 != -1) {
      if (to13) entry.recordId = r13;
      else if (to12) entry.recordId = r12;
    } else if (entry.recordId == r12 && r12 != -1 && to13) {
      entry.recordId = r13;
    }
    i32 c11 = 0, c12 = 0, c13 = 0;
    // After RemoveAt the reference entry no longer stands for this site, so nothing may use it
    // past this line.
    if (CountEnemyDefencesNear(entry.cell.x, entry.cell.y, kDefenceSearchRange, c11, c12, c13) > 0)
      constructionPlan.RemoveAt(i);
  }
  if (!constructionPlan.IsEmpty()) {
    // A copy, not a reference, since OrderConstruction may remove element 0 while its values are
    // still needed.
    const CAIBuildSite first = constructionPlan[0];
    if (OrderConstruction(first.cell.x, first.cell.y, i32(first.rotation), first.recordId) == 0)
      return 0;
    if (IsDefenceSlot(GetSlotOfRecord(first.recordId))) ++plannerCounter;
    constructionPlan.RemoveAt(0);
  }
  productionMode = 0;
  return 1;
}

// Adds up sites still planned and sites ordered but kept among the started constructions.
i32 CAIPlayer::CountPlannedOfSlot(i32 slot) const {
  const i32 recordId = GetSlotRecord(slot);
  i32 count = 0;
  for (const CAIBuildSiteArray* sites : {&constructionPlan, &startedConstructions})
    for (const CAIBuildSite& site : *sites) count += site.recordId == recordId;
  return count;
}
