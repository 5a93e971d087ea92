// The player's order queue: queueing with the live part of a selection, and the dispatch on
// the next tick.
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {


// Orders are collected by QueueOrder, each with its own copy of the selection, and carried out
// together by DispatchOrders. The dispatch chooses the route by command id: player-level orders go
// to ExecuteListOrder or ExecuteOrder, formation turns and moves to the group executors with the
// whole list, and other commands to each object singly. ordersPending is set with each queued
// order and lets a dispatch with nothing to do return at once.
bool IsPlayerLevelOrder(u16 id) { return id >= kFirstPlayerOrder && id <= kLastPlayerOrder; }

bool IsListOrder(u16 id) {
  return id == kOrderReturnMarked || id == kOrderGiveUnits || id == kOrderChangeScript;
}

void CopyObjects(const CObjectRefArray& from, CObjectRefArray& to) {
  to.RemoveAll();
  for (const CObjectRef<>& object : from) to.Add(CObjectRef<>(object.Get()));
}

}  // namespace

void CPlayer::QueueOrder(COrder* order, CObjectRefArray* selection) {
  if (!order) return;
  ordersPending = 1;
  CRefPtr<COrder> held(order);
  CObjectRefArray live;
  if (selection) {
    for (i32 index = 0; index < selection->GetSize();) {
      CObjectBase* object = (*selection)[index].Get();
      if (!object || !object->IsInitialized()) {
        // Dead entries leave the caller's selection too, not just the copy. The index stays put
        // because the next entry has moved into this place.
        selection->RemoveAt(index);
        continue;
      }
      live.Add(CObjectRef<>(object));
      ++index;
    }
  }
  CQueuedOrder& record = orderQueue.AddNew();
  record.order.Reset(order);
  CopyObjects(live, record.objects);
}

void CPlayer::DispatchOrders() {
  if (!ordersPending) return;
  // Per call: an executor may run a script that queues and dispatches again.
  CQueuedOrderArray batch;
  batch.SetSize(orderQueue.GetSize());
  for (i32 n = 0; n < orderQueue.GetSize(); ++n) batch[n] = orderQueue[n];
  orderQueue.RemoveAll();
  // Queue and flag are cleared before the first order runs, so an order queued by an executor
  // stays for a later dispatch; clearing them after the loop would lose it.
  ordersPending = 0;

  const i32 count = batch.GetSize();
  for (i32 n = 0; n < count; ++n) {
    CQueuedOrder& record = batch[n];
    COrder* order = record.order.Get();
    if (record.skip != 0 || !order) continue;
    const u16 id = order->commandId;
    if (IsPlayerLevelOrder(id)) {
      // A diplomacy order that names another player as its actor is dropped here, before any
      // executor sees it.
      if (!IsOrderOfThisPlayer(*this, *order)) continue;
      if (IsListOrder(id))
        ExecuteListOrder(order, record.objects);
      else
        ExecuteOrder(order);
    } else if (id == kCommandRotateFormation || id == kCommandRotateFormationBack) {
      ExecuteGroupOrder(order, record.objects, id == kCommandRotateFormation ? 1 : 0);
    } else if (id == kCommandMove) {
      ExecuteMoveOrder(order, record.objects);
    } else {
      // Ownership is compared by player bit, and a player whose bit is 0 commands nothing.
      const u16 ownBit = GetPlayerBit();
      for (CObjectRef<>& entry : record.objects) {
        COwnedObject* object = entry ? AsOwnedObject(AsGeneric(entry.Get())) : nullptr;
        // Checked again because an object may have died or become inactive since the order was
        // queued.
        if (!object || !object->IsInitialized() || !object->IsActive()) continue;
        CObjectOwner* owner = object->GetPlayer();
        if (!owner || ownBit == 0 || owner->GetPlayerBit() != ownBit) continue;
        object->ReceiveOrder(order, 0);
      }
    }
  }
  batch.RemoveAll();
}
