// Supply units at a depot: what one delivery carries within the unit's capacity and the
// player's money, the trip planned over the requests and paid for, the unit called to the
// depot and the refund of what a trip did not deliver.
#include "buildings/building.h"

#include <vector>

#include "buildings/building_player_links.h"
#include "buildings/building_supply_units.h"
#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "objects/commandable_object.h"
#include "objects/driven_commandable.h"
#include "objects/object_parts.h"
#include "objects/order.h"
#include "objects/player_record.h"
#include "players/player.h"
#include "subobjects/weapon.h"

// Plans and pays for the trips that carry ammunition and mines from a depot to the objects that
// asked for them. ChooseSupplyUnit picks the unit to call, and FindServableRequest tells whether a
// trip would be worth it. AssignRequestsToSupplyUnit walks primaryRequests, has PlanDelivery fill
// one delivery per request, hands it to the unit through this service and pays before planning the
// next. RefundSupplies returns the price of supplies to the player. A record cache is shared by
// all steps of one walk.
CServiceSlot<ISupplyUnits> supplyUnits("supply units");

i32 ISupplyUnits::UnloadRoute(CGeneric& unit) {
  return i32(RecordValue(unit, kValueSupplyCapacity));
}

u32 ISupplyUnits::AnswerEvent(CCommandableObject& unit, u32 event) {
  return unit.CallScriptEvent(event);
}

namespace {

constexpr i32 kMinerValueMineRecord = 111;
constexpr i32 kMinerValueMineCapacity = 112;
constexpr i32 kMineValueLoad = 40;
constexpr i32 kAmmoValueLoad = 41;
constexpr i32 kCodeMines = -1;
constexpr u32 kSupplyEventCall = 10;
constexpr u32 kSupplyEventTravelling = 11;
// 6400 position units, which is 25 cells of 256.
constexpr i32 kFartherThanNearest = 0x1900;
// 3071 position units, just short of 12 cells.
constexpr i32 kTravellingReach = 0xBFF;
// Stands in for the unit's capacity when a single request is assigned, so that only the money
// limits the load.
constexpr i32 kCapacityForced = 0x7FFFFFFF;

// The running sums of one delivery; 64 bits, so n x price never wraps.
struct CDeliveryPlan {
  CSupplyRouteEntry& delivery;
  CSupplyWalkCache& records;
  i64 capacity = 0;
  i64 money = 0;
  i64 load = 0;
  i64 cost = 0;

  // Appends the item when it fits; false when it does not.
  bool Take(i32 code, i32 record, i32 count, i32 loadWord);
};

}  // namespace

// What a walk over the requests reads of the records again for every item, kept by record:
// a requester's weapons mostly share one, and a walk changes neither the records nor the
// player's research.
struct CSupplyWalkCache {
  // A part's record: its maximum ammunition and its ammunition type.
  const u32* partRecordValues = nullptr;
  // The keys start at -2 because -1 is in use as the id for no record; the first lookup therefore
  // misses.
  i32 partRecord = -2;
  i32 maxAmmo = 0;
  i32 ammoType = 0;
  // The player's current record for an ammunition type.
  i32 updatedType = -2;
  i32 updatedRecord = -1;
  // The price and load of the last item record.
  i32 itemRecord = -2;
  i32 itemLoadWord = -1;
  i32 itemPrice = 0;
  i32 itemLoad = 0;

  CAmmoNeed AmmoNeedOf(CObjectWeapon& part);
  i32 AmmoRecordOfType(CBuilding& depot, i32 type);
};

// The record's values are cached, but the ammunition held is read afresh each time, as it differs
// between parts of one record. A maximum of 20 with 5 held gives a need of 15.
CAmmoNeed CSupplyWalkCache::AmmoNeedOf(CObjectWeapon& part) {
  if ((part.GetAmmoFlags() & (kWeaponUsesSupply | kWeaponUnlimitedAmmo)) != kWeaponUsesSupply)
    return {};
  if (part.record != partRecordValues || part.recordId != partRecord) {
    partRecordValues = part.record;
    partRecord = part.recordId;
    maxAmmo = i32(RecordValue(part, kWeaponValueMaxAmmo));
    ammoType = i32(RecordValue(part, kWeaponValueAmmoType));
  }
  const i32 held = part.GetCurrentAmmo();
  if (held == maxAmmo) return {};
  return {true, maxAmmo - held, ammoType};
}

// The key is the type alone although the answer comes from the depot, so one cache must serve one
// depot only.
i32 CSupplyWalkCache::AmmoRecordOfType(CBuilding& depot, i32 type) {
  if (type != updatedType) {
    updatedType = type;
    updatedRecord = depot.AmmoRecordOfType(type);
  }
  return updatedRecord;
}

namespace {

// All or nothing: with capacity 100 and load 60, five pieces of load 10 would make 110, so the
// item is refused and the sums stay as they were.
bool CDeliveryPlan::Take(i32 code, i32 record, i32 count, i32 loadWord) {
  // The load word is part of the key because mines and ammunition keep their load in different
  // record words.
  if (record != records.itemRecord || loadWord != records.itemLoadWord) {
    records.itemRecord = record;
    records.itemLoadWord = loadWord;
    records.itemPrice = RecordPrice(record);
    records.itemLoad = i32(RecordWord(record, loadWord));
  }
  const i64 load2 = load + i64(count) * records.itemLoad;
  const i64 cost2 = cost + i64(count) * records.itemPrice;
  if (load2 > capacity || cost2 > money) return false;
  load = load2;
  cost = cost2;
  delivery.items.Add({code, record, count});
  return true;
}

i32 DistanceBetween(const CGeneric& a, const CGeneric& b) {
  return OctagonalDistance(i32(a.position.x) - i32(b.position.x),
                           i32(a.position.y) - i32(b.position.y));
}

bool IsComingTo(CCommandableObject& unit, const CGeneric& depot) {
  const COrder* order = unit.GetCurrentOrder();
  return order && order->commandId == kCommandCollectSupplies && order->GetTarget() == &depot;
}

bool IsPlannable(const CSupplyRequest& request) {
  const CGeneric* requester = request.GetRequester();
  return request.inRange != 1 && requester && requester->position.Layer() != 1;
}

}  // namespace

i32 CBuilding::PlanDelivery(CSupplyRequest& request, i32 capacity, i32 money,
                            CSupplyRouteEntry& delivery, i32& load, i32& cost) {
  CSupplyWalkCache records;
  return PlanDelivery(request, capacity, money, delivery, load, cost, records);
}

// Answers 1 when nothing is needed or the requester is no owned object, 0 when something is needed
// but nothing could be planned, 2 when an item was refused for want of room or money after others
// fitted, and 3 when none was refused. It changes neither the request nor the player's money; that
// is left to the caller.
i32 CBuilding::PlanDelivery(CSupplyRequest& request, i32 capacity, i32 money,
                            CSupplyRouteEntry& delivery, i32& load, i32& cost,
                            CSupplyWalkCache& records) {
  load = 0;
  cost = 0;
  delivery.requester.Reset(request.GetRequester());
  delivery.priority = 0;
  delivery.requestTick = request.time;
  // The block stays for the next request a walk plans into the same delivery.
  delivery.items.SetSize(0);
  COwnedObject* owned = AsOwnedObject(request.GetRequester());
  if (!owned) return 1;
  CDeliveryPlan plan{delivery, records, capacity, money};
  bool needed = false;
  bool overflow = false;
  if (IsOfClass(owned->GetClassId(), kClassMiner)) {
    const i32 missing =
        i32(RecordValue(*owned, kMinerValueMineCapacity)) - i32(owned->GetMineCount());
    if (missing != 0) {
      needed = true;
      const i32 mine = i32(RecordValue(*owned, kMinerValueMineRecord));
      // The missing mines go as one lot. If they do not fit, the weapons are not looked at and
      // load and cost stay 0.
      if (!plan.Take(kCodeMines, mine, missing, kMineValueLoad)) return 0;
    }
  }
  // false ends the walk it is in.
  auto plan1 = [&](CObjectWeapon* part, i32 code) {
    if (!part) return true;
    const CAmmoNeed need = records.AmmoNeedOf(*part);
    // Codes planned on an earlier trip are skipped, so the same ammunition is not bought twice.
    if (!need.needed || request.plannedCodes.Contains(u32(code))) return true;
    needed = true;
    const i32 ammo = records.AmmoRecordOfType(*this, need.ammoType);
    // A type without a record is passed over and the walk goes on, but needed stays set.
    if (ammo == -1) return true;
    if (plan.Take(code, ammo, need.missing, kAmmoValueLoad)) return true;
    overflow = true;
    return false;
  };
  // Each part gets a code of its own: slot 1 uses 2 and its inner weapon 3, seat 0 uses -2 and
  // seat 1 uses -3, while -1 is left to the mines.
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CObjectWeapon* weapon = AsWeapon(owned->GetWeapon(slot));
    if (!plan1(weapon, 2 * slot)) break;
    if (weapon && !plan1(AsWeapon(weapon->GetWeapon(0)), 2 * slot + 1)) break;
  }
  // The crew is walked even after a weapon did not fit, so a smaller item can still fill the
  // remaining room.
  if (owned->crewFlags & kCrewGunnerSeated) {
    for (i32 seat = 0; seat < kCrewSeats; ++seat) {
      CObjectHuman* human = owned->GetCrewHuman(seat);
      if (human && human->IsState2Or3() && !plan1(human, -2 - seat)) break;
    }
  }
  load = i32(plan.load);
  cost = i32(plan.cost);
  if (!delivery.items.IsEmpty()) return overflow ? 2 : 3;
  return needed ? 0 : 1;
}

// An index of -1 plans a whole trip over all requests and starts the route. Any other valid index
// adds just that request, without starting the route or touching the timer.
void CBuilding::AssignRequestsToSupplyUnit(CGeneric* unit, i32 index) {
  if (!unit) return;
  const bool wholeTrip = index == -1;
  if (!wholeTrip && (index < 0 || index >= primaryRequests.GetSize())) return;
  i32 capacityLeft = wholeTrip ? supplyUnits->UnloadRoute(*unit) : kCapacityForced;
  CSupplyRouteEntry delivery;
  CSupplyWalkCache records;
  // The requests a whole trip is done with go in one pass after the walk, not one by one.
  std::vector<u8> done;
  if (wholeTrip) done.resize(size_t(primaryRequests.GetSize()), 0);
  auto finish = [&](i32 i) {
    if (!wholeTrip) return primaryRequests.RemoveAt(i);
    // The list can be longer than when the flags were sized, so they grow with it.
    if (size_t(i) >= done.size()) done.resize(size_t(i) + 1, 0);
    done[size_t(i)] = 1;
  };
  for (i32 i = wholeTrip ? 0 : index; i < primaryRequests.GetSize(); ++i) {
    CSupplyRequest& request = primaryRequests[i];
    CGeneric* requester = request.GetRequester();
    // A requester that is gone, inactive or no longer of the same player has its request dropped
    // undelivered.
    if (!requester || !IsActiveAndPlaced(*requester) || requester->GetPlayer() != player) {
      finish(i);
      if (!wholeTrip) break;
      continue;
    }
    if (IsPlannable(request)) {
      i32 load = 0;
      i32 cost = 0;
      // Read again for each request because the one before has been paid for: from 500, a delivery
      // costing 300 leaves 200 for the next plan.
      const i32 money = GetMoney(player);
      const i32 answer = PlanDelivery(request, capacityLeft, money, delivery, load, cost, records);
      if (answer >= 2) {
        if (cost > money) break;
        // Payment comes only after the unit has accepted the entry; a refusal ends the walk with
        // nothing spent on it.
        if (!supplyUnits->AddRouteEntry(*unit, delivery, load, capacityLeft, wholeTrip ? 0 : 1))
          break;
        SpendBuildingMoney(player, cost);
        if (answer == 2) {
          // A partly planned request stays in the list with its planned codes noted, so the next
          // trip takes only the rest.
          for (const CRecordCount& item : delivery.items) request.plannedCodes.Insert(u32(item.value));
        } else {
          finish(i);
        }
      }
    }
    if (!wholeTrip) break;
  }
  if (!wholeTrip) return;
  // The flags go by the indices of the walk, so nothing may be removed before it is over.
  primaryRequests.RemoveFlagged(done);
  supplyUnits->StartRoute(*unit);
  timer = 1;
}

// Plans each request into a scratch delivery and stops at the first that would carry something.
// Nothing is paid and no request changes.
i32 CBuilding::FindServableRequest(CGeneric* unit, i32& index) {
  index = -1;
  if (!unit) return 0;
  const i32 capacity = i32(RecordValue(*unit, kValueSupplyCapacity));
  const i32 money = GetMoney(player);
  CSupplyRouteEntry delivery;
  CSupplyWalkCache records;
  for (i32 i = 0; i < primaryRequests.GetSize(); ++i) {
    CSupplyRequest& request = primaryRequests[i];
    if (!IsPlannable(request)) continue;
    i32 load = 0;
    i32 cost = 0;
    if (PlanDelivery(request, capacity, money, delivery, load, cost, records) >= 2) {
      index = i;
      return 1;
    }
  }
  return 0;
}

CGeneric* CBuilding::ChooseSupplyUnit() {
  CPlayer* owner = AsPlayer(player);
  if (!owner) return nullptr;
  CObjectList list = *owner->GetSupplyUnits();
  i32 nearest = 0x7FFFFFFF;
  i32 best = 0x7FFFFFFF;
  CGeneric* chosen = nullptr;
  for (i32 i = -1; NextLive(list, i);) {
    CCommandableObject* unit = ActiveDrivenCommandable(AsGenericOrNull((*list)[i].Get()));
    if (!unit) continue;
    const i32 d = DistanceBetween(*unit, *this);
    // Counts units that cannot come as well, so that best can be compared with the nearest unit of
    // all.
    if (d < nearest) nearest = d;
    // The event goes only to a unit nearer than the best so far and not already on its way here.
    if (d < best && (IsComingTo(*unit, *this) || supplyUnits->AnswerEvent(*unit, kSupplyEventCall) != 0)) {
      best = d;
      chosen = unit;
    }
  }
  // With the nearest unit at 1000, a willing one at 7400 is still taken, but at 7401 the answer is
  // null.
  if (chosen && i64(best) - nearest > kFartherThanNearest) return nullptr;
  return chosen;
}

CGeneric* CBuilding::FindTravellingSupplyUnit(CGeneric* requester) {
  CPlayer* owner = AsPlayer(player);
  if (!owner || !requester) return nullptr;
  CObjectList list = *owner->GetSupplyUnits();
  i32 best = 0x7FFFFFFF;
  CGeneric* chosen = nullptr;
  for (i32 i = -1; NextLive(list, i);) {
    CCommandableObject* unit = ActiveDrivenCommandable(AsGenericOrNull((*list)[i].Get()));
    if (!unit || supplyUnits->AnswerEvent(*unit, kSupplyEventTravelling) == 0) continue;
    CGeneric* target = supplyUnits->GetCurrentRequester(*unit);
    if (!target) continue;
    // Measured from the requester to the unit's current target, not to the unit: a unit already
    // serving a neighbour is the one wanted.
    const i32 d = DistanceBetween(*requester, *target);
    if (d < best) {
      best = d;
      chosen = unit;
    }
  }
  return best <= kTravellingReach ? chosen : nullptr;
}

i32 CBuilding::RefundSupplies(i32 recordId, i32 count) {
  const i64 amount = i64(RecordPrice(recordId)) * count;
  // The product is made in 64 bits and then held between 0 and the largest i32, so a large refund
  // cannot turn negative.
  const i32 capped = amount > 0x7FFFFFFF ? 0x7FFFFFFF : amount < 0 ? 0 : i32(amount);
  const i32 stored = StoreMoney(player, capped);
  // The statistics fall by what was stored, not by what was offered: if 200 is due and 120 is
  // stored, both are lowered by 120.
  AddStatistic(player, kStatisticBuildingsCost, 0, -stored);
  AddStatistic(player, kStatisticMoneySpent, 0, -stored);
  return stored;
}
