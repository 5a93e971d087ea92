// Order reception and the owned object's order queue: recording, quick recording, replay
// and repetition.
#include "objects/command_ids.h"
#include "objects/owned_object.h"

#include "objects/unit_commands.h"

namespace {


// Decides whether an incoming order starts at once or joins a queue that is replayed in turn. Unit
// commands are queued only while a recording flag is set; outside recording, one that is not
// immediate discards the queue. Queued orders start by way of pendingOrder, and AdvanceOrderQueue
// must be told of each finished order to put up the next. queueIndex names the current entry, or
// is kQueueNone with no replay under way, or kQueueWaiting while an order from outside the queue
// ends.
constexpr i32 kVoiceMove = 1;
constexpr i32 kVoiceAttack = 2;
constexpr i32 kVoiceOtherOrder = 3;

i32 AcknowledgementKind(u16 command) {
  switch (command) {
    case 7:   // move
    case 21:  // enter
      return kVoiceMove;
    case 10:  // attack
    case 11:  // attack on point
    case 25:  // move on human
      return kVoiceAttack;
    default:
      return kVoiceOtherOrder;
  }
}

bool IsImmediateUnitCommand(u16 command) {
  return command == 18 || command == 54 || command == 55 || command == 56;
}

COrder* OrderAt(CObjectRefArray& queue, i32 index) { return static_cast<COrder*>(queue[index].Get()); }

// A merged move that takes the place of a last move adds nothing.
bool IsRecordingFull(CObjectRefArray& queue, i32 merge) {
  const i32 size = queue.GetSize();
  if (size < kMaxRecordedOrders) return false;
  return !(merge && OrderAt(queue, size - 1)->commandId == kCommandMove);
}

}  // namespace

void COwnedObject::ClearOrderQueue() { orderQueue.RemoveAll(); }

void COwnedObject::SetPendingOrder(COrder* order) { pendingOrder.Reset(order); }

// Appends the order, or lets a merged move take the place of a last queued move; answers
// whether it replaced the last entry.
bool COwnedObject::QueueOrder(COrder* order, i32 merge) {
  i32 last = orderQueue.GetSize() - 1;
  if (merge && last >= 0 && OrderAt(orderQueue, last)->commandId == kCommandMove) {
    // The replaced order may also be the pending one, so a caller with a running queue must renew
    // pendingOrder when this answers true.
    orderQueue[last].Reset(order);
    return true;
  }
  orderQueue.Add(CObjectRef<>(order));
  return false;
}

void COwnedObject::ControlQueue(u16 command) {
  switch (command) {
    case kCommandBeginRecord:
      // A repeated begin must not wipe what has been recorded so far.
      if (queueFlags & kQueueRecording) return;
      ClearOrderQueue();
      queueIndex = kQueueNone;
      queueFlags = kQueueRecording;
      return;
    case kCommandEndRecord:
    case kCommandEndQuickRecord:
      queueFlags &= ~(kQueueRecording | kQueueQuickRecording);
      return;
    case kCommandExecuteRecord:
      if (orderQueue.IsEmpty()) {
        queueFlags &= ~kQueueRunning;
        return;
      }
      // Only the recording flags are dropped: kQueueRepeating survives, so a repeat command given
      // before this one still holds.
      queueFlags = (queueFlags & ~(kQueueRecording | kQueueQuickRecording)) | kQueueRunning;
      queueIndex = 0;
      SetPendingOrder(OrderAt(orderQueue, 0));
      return;
    case kCommandBeginQuickRecord:
      if (queueFlags & kQueueQuickRecording) return;
      // A replay already under way keeps its orders and its place, and new orders are added behind
      // them.
      if (queueIndex != kQueueNone) {
        queueFlags = (queueFlags & ~kQueueRecording) | kQueueQuickRecording;
      } else if (IsExecutingOrder()) {
        queueIndex = kQueueWaiting;
        queueFlags = kQueueQuickRecording;
      } else {
        ClearOrderQueue();
        queueFlags = kQueueQuickRecording;
      }
      return;
    case kCommandRepeatRecord:
      queueFlags = (queueFlags & ~(kQueueRecording | kQueueQuickRecording)) | kQueueRepeating;
      return;
    default:
      return;
  }
}

i32 COwnedObject::ReceiveUnitOrder(COrder* order, i32 merge) {
  PlayVoice(AcknowledgementKind(order->commandId));
  if (IsImmediateUnitCommand(order->commandId)) return BeginImmediateOrder(order);
  if (!(queueFlags & (kQueueRecording | kQueueQuickRecording))) {
    queueIndex = kQueueNone;
    ClearOrderQueue();
    queueFlags &= ~kQueueRunning;
    return BeginOrder(order);
  }
  if (IsRecordingFull(orderQueue, merge)) return 0;
  if (queueFlags & kQueueRecording) {
    QueueOrder(order, merge);
    return 1;
  }
  if (orderQueue.IsEmpty()) {
    queueFlags |= kQueueRunning;
    orderQueue.Add(CObjectRef<>(order));
    if (IsExecutingOrder()) {
      queueIndex = kQueueWaiting;
    } else {
      queueIndex = 0;
      SetPendingOrder(order);
    }
    return 1;
  }
  bool replaced = QueueOrder(order, merge);
  i32 last = orderQueue.GetSize() - 1;
  // The earlier entries have all been replayed but are still stored, so the replay resumes at the
  // new order alone: after three finished orders it starts at index 3.
  if (queueIndex == kQueueNone) {
    queueFlags |= kQueueRunning;
    queueIndex = last;
    SetPendingOrder(OrderAt(orderQueue, last));
  } else if (replaced && queueIndex == last) {
    SetPendingOrder(OrderAt(orderQueue, last));
  }
  return 1;
}

i32 COwnedObject::ReceiveOrder(COrder* order, i32 merge) {
  if (!order) return 0;
  const u16 command = order->commandId;
  if (command >= kCommandBeginRecord && command <= kCommandRepeatRecord) {
    ControlQueue(command);
    return 1;
  }
  if (command >= kFirstUnitCommand && command <= kLastUnitCommand) return ReceiveUnitOrder(order, merge);
  if (command >= kFirstImmediateCommand && command <= kLastImmediateCommand) return BeginOrder(order);
  return 0;
}

void COwnedObject::AdvanceOrderQueue(COrder* finished, i32 completed) {
  // kQueueWaiting must compare below the queue's size, or this guard would return before the
  // waiting case is reached.
  if (!(queueFlags & kQueueRunning) || queueIndex == kQueueNone || queueIndex >= orderQueue.GetSize())
    return;
  // Here the end of whatever order was under way starts the queue; finished is not compared.
  if (queueIndex == kQueueWaiting) {
    if (orderQueue.IsEmpty()) return;
    queueIndex = 0;
    SetPendingOrder(OrderAt(orderQueue, 0));
    return;
  }
  // Orders begun outside the queue also end, and must not move it on.
  if (OrderAt(orderQueue, queueIndex) != finished) return;
  // A failed order is taken out of a repeating queue so that it is not tried again each round. If
  // B fails in A, B, C, index 1 already names C and must not be raised.
  if (!completed && (queueFlags & kQueueRepeating))
    orderQueue.RemoveAt(queueIndex);
  else
    ++queueIndex;
  if (queueIndex >= orderQueue.GetSize()) {
    // The orders stay stored after the last one, so kCommandExecuteRecord can replay them.
    if (!(queueFlags & kQueueRepeating)) {
      queueIndex = kQueueNone;
      queueFlags &= ~kQueueRunning;
      return;
    }
    if (orderQueue.IsEmpty()) {
      queueIndex = kQueueNone;
      queueFlags &= ~(kQueueRunning | kQueueRepeating);
      return;
    }
    queueIndex = 0;
  }
  SetPendingOrder(OrderAt(orderQueue, queueIndex));
}
