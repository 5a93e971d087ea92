// The depot's and the money source's work steps, run each tick while the building works.
#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "buildings/building_supply_units.h"
#include "objects/order.h"
#include "objects/player_record.h"

namespace {

constexpr i32 kDepotLookAgain = 40;
constexpr i32 kDepotNothingToSend = 80;
constexpr i32 kDepotUnitSent = 100;

}  // namespace

i32 CBuilding::WorkSupplyDepot() {
  // The test reads the timer before lowering it: a timer of 40 lets 40 calls pass and the next one
  // works.
  if (timer-- > 0) return 0;
  timer = kDepotLookAgain;
  PruneSupplyRequests();
  // Requests are left to serve only if the list holds more than UpdateRequestsInRange returns.
  if (primaryRequests.GetSize() <= UpdateRequestsInRange()) return 0;
  CGeneric* unit = ChooseSupplyUnit();
  if (!unit) {
    timer = kDepotNothingToSend;
    return 0;
  }
  depotValue = RecordValue(*unit, kValueSupplyCapacity);
  timer = kDepotNothingToSend;
  i32 index = -1;
  if (!FindServableRequest(unit, index)) return 0;
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandCollectSupplies));
  // An exhausted order pool sends nothing; the depot tries again later.
  if (!order) return 0;
  order->SetTarget(this);
  if (COwnedObject* owned = AsOwnedObject(unit)) owned->BeginOrder(order.Get());
  timer = kDepotUnitSent;
  return 0;
}

i32 CBuilding::WorkMoneySource() {
  const i32 total = i32(RecordValue(*this, kValueMoneyTotal));
  // A total of -1 means no limit. The limit is tested before a payment and not cut to fit: with a
  // total of 100 and full payments of 30, the source stops at 120.
  if (total != -1 && moneyProduced >= total) return 0;
  if (++timer < i32(RecordValue(*this, kValueMoneyInterval))) return 0;
  timer = 0;
  const i32 stored = StoreMoney(player, i32(RecordValue(*this, kValueMoneyAmount)));
  AddStatistic(player, kStatisticMoneyEarned, 0, stored);
  AddStatistic(player, kStatisticMoneyProduced, 0, stored);
  // Counts what StoreMoney reports as stored, not the record's amount, so the limit and both
  // statistics follow the same figure.
  moneyProduced += stored;
  return 0;
}
