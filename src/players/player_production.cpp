// The production queues advancing one tick, and the production lists of the slot's
// technology that the production tabs offer.
#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_technology.h"
#include "players/statistics_values.h"

namespace {

// Divides a type's production ticks into the gap StartSpacing keeps between two starts in one
// queue. Being at least an eighth of the duration, the gap limits how many orders of a queue run
// at once.
constexpr i32 kStartSpacingParts = 8;

// An eighth of the production ticks, truncated toward zero, plus one when not a multiple of 8.
i32 StartSpacing(i32 productionTicks) {
  // 20 ticks give 2 plus 1 for the remainder, so 3; 16 give exactly 2; 0 gives 0, and then waiting
  // orders all start in the same tick.
  return productionTicks / kStartSpacingParts + (productionTicks % kStartSpacingParts != 0 ? 1 : 0);
}

// Null for a player without a global player. The list methods below then return 0 or do nothing.
CPlayerTechnology* Technology(const CPlayer& player) {
  return player.globalPlayer ? player.globalPlayer->technology : nullptr;
}

}  // namespace

// Advances every running order of a queue by one, delivers the finished ones and starts waiting
// ones, whose progress is -1. With a spacing of 3 the second order starts four ticks after the
// first, once the first's progress before this tick's step has reached 3.
void CPlayer::TickProduction() {
  const bool hasPoint = activeProductionPoint != -1;
  for (i32 q = 0; q < productionQueues.GetSize();) {
    // Without an active production point such a queue stands still: its orders keep their progress
    // and continue once there is a point again.
    if (!hasPoint && productionQueues[q].noProductionPointFlag == 0) {
      ++q;
      continue;
    }
    const i32 spacing = StartSpacing(productionQueues[q].productionTicks);
    // Larger than any spacing, so a waiting order at the head of the queue starts at once.
    i32 previous = 0x7FFFFFFF;
    // A delivery may run scripts that buy: the queue is looked up again after each one.
    for (i32 j = 0; q < productionQueues.GetSize() && j < productionQueues[q].orders.GetSize();) {
      CProductionQueue& queue = productionQueues[q];
      CPurchaseOrder& order = queue.orders[j];
      if (order.progress >= 0) {
        previous = order.progress;
        ++order.progress;
        if (order.progress < order.productionTicks) {
          ++j;
          continue;
        }
        // Copied because RemoveAt takes the order out of its array before the delivery and a
        // possible refund read it.
        const CPurchaseOrder done = order;
        queue.orders.RemoveAt(j);
        const i32 delivered = done.siteFlag            ? DeliverBuilding(done)
                              : done.secondDeliveryFlag ? DeliverByAir(done, -1, -1, -1, 1)
                                                        : DeliverUnit(done);
        if (!delivered) RefundPurchase(done);
        continue;
      }
      // Later orders wait behind this one, so the rest of the queue needs no look this tick.
      if (previous < spacing) break;
      order.progress = 0;
      previous = 0;
      ++j;
    }
    // Deliveries may have changed the list of queues, so q is checked again before it is used as
    // an index.
    if (q >= productionQueues.GetSize()) break;
    if (productionQueues[q].orders.IsEmpty())
      productionQueues.RemoveAt(q);
    else
      ++q;
  }
}

void CPlayer::RefundPurchase(const CPurchaseOrder& order) {
  // A purchase taken back must not look to its buyer as if it had never been made.
  const CRecordEntry* record = GetRecordEntry(order.recordId);
  WriteTraceLog("Player %d: %s could not be delivered, %d refunded\n", playerNumber,
                record && record->GetName() ? record->GetName() : "?", order.price);
  if (gameInterface) gameInterface->ShowPlayerMessage(Translate("translateDeliveryFailed"));
  // The statistics go down by what AddMoney returns, not by the order's price. The two lines below
  // reverse the two additions made in Purchase.
  const i32 refund = AddMoney(order.price, 0);
  AddStatisticValue(statistics, order.siteFlag ? kStatisticBuildingsCost : kStatisticUnitsCost, 0,
                    -refund);
  AddStatisticValue(statistics, kStatisticMoneySpent, 0, -refund);
}

i32 CPlayer::AddProductionUnit(i32 recordId, i32 position) {
  CPlayerTechnology* lists = Technology(*this);
  return lists ? lists->AddProductionUnit(recordId, position) : 0;
}

i32 CPlayer::RemoveProductionUnit(i32 recordId) {
  CPlayerTechnology* lists = Technology(*this);
  return lists ? lists->RemoveProductionUnit(recordId) : 0;
}

void CPlayer::RemoveAllProductionUnits() {
  if (CPlayerTechnology* lists = Technology(*this)) lists->RemoveAllProductionUnits();
}

i32 CPlayer::AddProductionBuilding(i32 recordId, i32 position) {
  CPlayerTechnology* lists = Technology(*this);
  return lists ? lists->AddProductionBuilding(recordId, position) : 0;
}

i32 CPlayer::RemoveProductionBuilding(i32 recordId) {
  CPlayerTechnology* lists = Technology(*this);
  return lists ? lists->RemoveProductionBuilding(recordId) : 0;
}

void CPlayer::RemoveAllProductionBuildings() {
  if (CPlayerTechnology* lists = Technology(*this)) lists->RemoveAllProductionBuildings();
}
