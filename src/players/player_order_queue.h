// CQueuedOrder: one order waiting in a player's queue for the next tick, with the objects
// it was given to; CQueuedOrderArray, the queue.
#pragma once

#include <new>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "platform/types.h"
#include "objects/order.h"

struct CQueuedOrder {
  CQueuedOrder() = default;
  CQueuedOrder(const CQueuedOrder&) = delete;
  // A copy with its own references to the order and to each object.
  CQueuedOrder& operator=(const CQueuedOrder& other);

  // Stream form: u32 skip, the order as an object reference (refused unless an order), the
  // objects array.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;

  u32 skip = 0;  // not 0: the dispatch passes the record over
  CRefPtr<COrder> order;
  CObjectRefArray objects;
};

struct CQueuedOrderTraits {
  static constexpr u32 kMinStreamBytes = 16;  // skip, a token, an empty array
  static void Construct(CQueuedOrder* record) { new (record) CQueuedOrder; }
  static void Destroy(CQueuedOrder* record) { record->~CQueuedOrder(); }
  static void Load(CStream& stream, CQueuedOrder& record) { record.Load(stream); }
  static void Save(CStream& stream, const CQueuedOrder& record) { record.Save(stream); }
};

using CQueuedOrderArray = CGrowArray<CQueuedOrder, CQueuedOrderTraits>;
