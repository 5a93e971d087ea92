// Unit purchases and the request queue: buying through the player's orders 288 and 289, the
// queue's insertion rule, serving its head, and the pending counts that keep a behaviour from
// buying the same thing twice.
#include "ai/ai_player.h"

#include "ai/ai_behaviours.h"
#include "ai/ai_production_list.h"
#include "objects/order.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {

constexpr i32 kFullQueue = 17;
constexpr i32 kFirstRefusedMode = 5;
constexpr i32 kFirstChoiceRule = 1;
constexpr i32 kLastChoiceRule = 3;
constexpr i32 kDeliveredCategory = 23;
constexpr i32 kMostSpecialOnOrder = 2;

bool IsSpecialCategory(i32 category) { return category >= 14 && category <= 22; }

// A full queue still takes modes 0 and 4, whose askers count what is pending. It refuses the
// choice rules with the late modes: the production pass asks for them again on every pass, so
// while the head waits for money the queue would grow for as long as the game runs.
bool FullQueueRefuses(i32 mode) {
  return mode >= kFirstRefusedMode || (mode >= kFirstChoiceRule && mode <= kLastChoiceRule);
}

// Executes a player order for the record at the cell; false when refused.
bool ExecutePurchase(CPlayer& player, u16 command, i32 recordId, i32 x, i32 y) {
  COrder* order = new COrder(command);
  if (!order) return false;
  order->firstRecordId = recordId;
  order->firstPoint[0] = u8(x);
  order->firstPoint[1] = u8(y);
  const i32 done = player.ExecuteOrder(order);
  order->Release();
  return done != 0;
}

}  // namespace

i32 CAIPlayer::CanBuildSlot(i32 slot) const {
  return ProductionStateOfBuilding(player, GetSlotRecord(slot));
}

i32 CAIPlayer::CanProduceUnit(i32 recordId) const {
  return ProductionStateOfUnit(player, recordId);
}

i32 CAIPlayer::BuyUnit(i32 recordId, i32 x, i32 y) {
  if (!player || CanProduceUnit(recordId) != 1) return 2;
  if (!player->CanBuyUnit(recordId)) return 0;
  const i32 category = GetTypeCategory(recordId);
  if (category == kDeliveredCategory) {
    if (!ExecutePurchase(*player, kOrderBuyUnitForTarget, recordId, x, y)) return 0;
    deliveryX = x;
    deliveryY = y;
  } else {
    if (IsSpecialCategory(category)) {
      i32 onOrder = 0;
      for (i32 record : orderedRecords) onOrder += IsSpecialCategory(GetTypeCategory(record));
      if (onOrder > kMostSpecialOnOrder) return 1;
    }
    if (!ExecutePurchase(*player, kOrderBuyUnit, recordId, 0, 0)) return 0;
  }
  orderedRecords.Add(recordId);
  return 1;
}

i32 CAIPlayer::QueueRequest(i32 recordId, i32 mode, i32 x, i32 y, i32 urgent) {
  if (requestQueue.GetSize() >= kFullQueue && FullQueueRefuses(mode) && !urgent) return 0;
  if (CanProduceUnit(recordId) != 1) return 0;
  const CAIRequest request{CMapPos{u16(x), u16(y), 0}, recordId, mode};
  if (urgent)
    requestQueue.InsertAt(0, request);
  else
    requestQueue.Add(request);
  return 1;
}

i32 CAIPlayer::ServeRequestQueue() {
  if (requestQueue.IsEmpty()) {
    productionMode = 1;
    return 0;
  }
  CAIRequest& head = requestQueue[0];
  if (head.recordId >= kFirstStrikeRequest && head.recordId <= kLastStrikeRequest)
    return AIBehaviours().FireStrike(*this, head.recordId);
  const i32 category = GetTypeCategory(head.recordId);
  if (IsSpecialCategory(category)) {
    head.recordId = -1;
    for (i32 wanted : {21, 18, 14}) {
      const i32 type = FindTypeOfCategory(wanted);
      if (type != -1 && CanProduceUnit(type) != 0) {
        head.recordId = type;
        break;
      }
    }
  } else if (category != kDeliveredCategory) {
    if (head.mode == 1) head.recordId = PickUnitForMode1();
    else if (head.mode == 2) head.recordId = PickUnitForMode2();
    else if (head.mode == 3) head.recordId = PickUnitForMode3();
  }
  if (BuyUnit(head.recordId, head.cell.x, head.cell.y) == 0) return 0;
  developmentLevel += category == 7 ? 2 : category == 8 ? 3 : 1;
  requestQueue.RemoveAt(0);
  if (--productionMode < -2) productionMode = 1;
  return 1;
}

i32 CAIPlayer::CountPendingOfRecord(i32 recordId) const {
  i32 count = 0;
  for (i32 record : orderedRecords) count += record == recordId;
  for (const CAIRequest& request : requestQueue) count += request.recordId == recordId;
  return count;
}

namespace {

template <class InRange>
i32 CountPendingWhere(const CAIPlayer& ai, InRange&& inRange) {
  i32 count = 0;
  for (const CAIRequest& request : ai.requestQueue)
    count += inRange(ai.GetTypeCategory(request.recordId));
  for (i32 record : ai.orderedRecords) count += inRange(ai.GetTypeCategory(record));
  return count;
}

}  // namespace

i32 CAIPlayer::CountPendingCrewCategories() const {
  return CountPendingWhere(*this, [](i32 c) { return c >= 14 && c <= 23; });
}

i32 CAIPlayer::CountPendingCategories5To9() const {
  return CountPendingWhere(*this, [](i32 c) { return c >= 5 && c <= 9; });
}
