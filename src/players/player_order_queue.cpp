// The player's order queue: queueing with the live part of a selection, the record's stream
// form, and the dispatch on the next tick.
#include "players/player_order_queue.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/player_orders.h"

namespace {

void CopyObjects(const CObjectRefArray& from, CObjectRefArray& to) {
  to.RemoveAll();
  for (const CObjectRef<>& object : from) to.Add(CObjectRef<>(object.Get()));
}

}  // namespace

CQueuedOrder& CQueuedOrder::operator=(const CQueuedOrder& other) {
  if (this == &other) return *this;
  skip = other.skip;
  order.Reset(other.order.Get());
  CopyObjects(other.objects, objects);
  return *this;
}

bool CQueuedOrder::Save(CStream& stream) const {
  stream.WriteU32(skip);
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return false;
  }
  archive->WriteObjectRef(order.Get());
  return const_cast<CObjectRefArray&>(objects).Save(stream);
}

bool CQueuedOrder::Load(CStream& stream) {
  stream.ReadU32(skip);
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return false;
  }
  // The order's saved count already holds this record's reference.
  order.Attach(ReadObjectAs<COrder>(*archive, kClassOrder));
  return objects.Load(stream);
}

void CPlayer::QueueOrder(COrder* order, CObjectRefArray* selection) {
  if (!order) return;
  ordersPending = 1;
  CRefPtr<COrder> held(order);
  CObjectRefArray live;
  if (selection) {
    for (i32 index = 0; index < selection->GetSize();) {
      CObjectBase* object = (*selection)[index].Get();
      if (!object || !object->IsInitialized()) {
        selection->RemoveAt(index);
        continue;
      }
      live.Add(CObjectRef<>(object));
      ++index;
    }
  }
  CQueuedOrder& record = orderQueue[orderQueue.Add(CQueuedOrder())];
  record.order.Reset(order);
  CopyObjects(live, record.objects);
}

namespace {

constexpr u16 kCommandGroupSelect = 132;
constexpr u16 kCommandGroupOther = 133;

bool IsPlayerLevelOrder(u16 id) { return id >= kFirstPlayerOrder && id <= kLastPlayerOrder; }

bool IsListOrder(u16 id) {
  return id == kOrderReturnMarked || id == kOrderGiveUnits || id == kOrderChangeScript;
}

}  // namespace

void CPlayer::DispatchQueuedOrders() {
  if (!ordersPending) return;
  // Per call: an executor may run a script that queues and dispatches again.
  CQueuedOrderArray batch;
  batch.SetSize(orderQueue.GetSize());
  for (i32 n = 0; n < orderQueue.GetSize(); ++n) batch[n] = orderQueue[n];
  orderQueue.RemoveAll();
  ordersPending = 0;

  const i32 count = batch.GetSize();
  for (i32 n = 0; n < count; ++n) {
    CQueuedOrder& record = batch[n];
    COrder* order = record.order.Get();
    if (record.skip != 0 || !order) continue;
    const u16 id = order->commandId;
    if (IsPlayerLevelOrder(id)) {
      if (!IsOrderOfThisPlayer(*this, *order)) continue;
      if (IsListOrder(id))
        ExecuteListOrder(order, record.objects);
      else
        ExecuteOrder(order);
    } else if (id == kCommandGroupSelect || id == kCommandGroupOther) {
      playerOperations->ExecuteGroupOrder(*this, order, record.objects,
                                            id == kCommandGroupSelect ? 1 : 0);
    } else if (id == kCommandMove) {
      playerOperations->ExecuteMoveOrder(*this, order, record.objects);
    } else {
      const u16 ownBit = GetPlayerBit();
      for (CObjectRef<>& entry : record.objects) {
        CGeneric* object = entry ? AsGeneric(entry.Get()) : nullptr;
        if (!object || !object->IsInitialized() || !object->IsActive()) continue;
        CObjectOwner* owner = object->GetPlayer();
        if (!owner || ownBit == 0 || owner->GetPlayerBit() != ownBit) continue;
        playerObjectQueries->ReceiveOrder(*object, order, 0);
      }
    }
  }
  batch.RemoveAll();
}
