// The player's queues of things waiting for a later tick: talk events still to be spoken and
// the orders given since the last tick, each with the objects it was given to.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "objects/order.h"
#include "platform/types.h"
#include "players/player_containers.h"

// A talk event waiting to be played.
struct CQueuedTalkEvent {
  static constexpr u32 kMinStreamBytes = 14;
  static constexpr const char* kStreamName = "queued talk events";

  template <class Io>
  void Fields(Io& io) {
    io.Value(eventIndex);
    io.Value(position);
    io.Value(delay);
  }

  u32 eventIndex = 0;
  CMapPos position{};  // layer 0xFFFF: the event has no position
  i32 delay = 0;       // ticks still to wait
};

// One entry of the order queue.
struct CQueuedOrder {
  static constexpr u32 kMinStreamBytes = 16;
  static constexpr const char* kStreamName = "queued orders";

  template <class Io>
  void Fields(Io& io) {
    io.Value(skipFlag);
    io.Object(order, kClassOrder);
    io.Embedded(objects);
  }

  u32 skipFlag = 0;  // non-zero entries are passed over by the dispatch
  CObjectRef<COrder> order{};
  CObjectRefArray objects{};
};

using CQueuedTalkEventArray = CRecordArray<CQueuedTalkEvent>;
using CQueuedOrderArray = CRecordArray<CQueuedOrder>;
