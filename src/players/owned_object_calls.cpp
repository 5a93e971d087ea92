// The owned-object operations of the group moves; other objects take no orders and head
// nowhere.
#include "players/owned_object_calls.h"

#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"

// A no-op for objects that are not owned objects; the order is then simply not taken.
void DeliverOrder(CGeneric& object, COrder& order, i32 replaceLastMove) {
  if (COwnedObject* owned = AsOwnedObject(&object)) owned->ReceiveOrder(&order, replaceLastMove);
}

bool FindHeadingCell(CGeneric& unit, i32* x, i32* y) {
  COwnedObject* owned = AsOwnedObject(&unit);
  constexpr u32 kQueueInUse = kQueueRecording | kQueueQuickRecording | kQueueRunning;
  if (!owned || !(owned->queueFlags & kQueueInUse)) return false;
  // A negative queueIndex counts as 0, so the whole queue is searched.
  const i32 last = owned->queueIndex < 0 ? 0 : owned->queueIndex;
  // Walking back from the tail finds the newest move first. With five entries and queueIndex 2,
  // entries 4, 3 and 2 are examined; an empty queue falls through to false, leaving x and y
  // unwritten.
  for (i32 i = owned->orderQueue.GetSize() - 1; i >= last; --i) {
    CObjectBase* entry = owned->orderQueue[i].Get();
    if (!entry || entry->GetClassId() != kClassOrder) continue;
    const auto* order = static_cast<const COrder*>(entry);
    if (order->commandId != kCommandMove) continue;
    *x = order->firstPoint[0];
    *y = order->firstPoint[1];
    return true;
  }
  return false;
}
