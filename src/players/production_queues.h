// CProductionQueue: the purchases of one object type under way, in purchase order; the
// player keeps one queue per type key, sorted by it.
#pragma once

#include "platform/types.h"
#include "players/player_containers.h"
#include "players/purchase_orders.h"

struct CProductionQueue {
  static constexpr u32 kMinStreamBytes = 24;
  static constexpr const char* kStreamName = "production queues";

  u32 Key() const { return typeKey; }
  void SetKey(u32 key) { typeKey = key; }
  template <class Io>
  void Fields(Io& io) {
    io.Record(typeKey);
    io.Value(buildingFlag);
    io.Value(noProductionPointFlag);
    io.Value(productionTicks);
    io.Embedded(orders);
  }

  u32 typeKey = 0;
  u32 buildingFlag = 0;           // made by a site-building purchase
  u32 noProductionPointFlag = 0;  // produced also while no production point is active
  i32 productionTicks = 0;        // also the spacing of the starts of its orders
  CPurchaseOrderArray orders{};
};

using CProductionQueueArray = CSortedRecordArray<CProductionQueue>;
