// CPurchaseOrder: one bought object waiting in a production queue or on its way to its
// site, with the site, direction and footprint of a building bought for a site.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "players/player_containers.h"

struct CPurchaseOrder {
  static constexpr u32 kMinStreamBytes = 59;
  static constexpr const char* kStreamName = "purchase orders";

  template <class Io>
  void Fields(Io& io) {
    io.Value(serial);
    io.Value(siteFlag);
    io.Value(secondDeliveryFlag);
    io.Record(recordId);
    io.Value(site);
    io.Value(direction);
    io.Value(occupiedMask);
    io.Value(secondMask);
    io.Value(footprintX);
    io.Value(footprintY);
    io.Value(price);
    io.Value(productionTicks);
    io.Value(progress);
  }

  u32 serial = 0;              // from the player's purchaseCounter
  u32 siteFlag = 0;            // a building bought for a site
  u32 secondDeliveryFlag = 0;  // a unit delivered by air at its target cell
  i32 recordId = 0;
  CMapPos site{};
  u8 direction = 0;  // 0, 64, 128 or 192
  u64 occupiedMask = 0;
  u64 secondMask = 0;
  u32 footprintX = 0;  // 0..3
  u32 footprintY = 0;  // 0..3
  i32 price = 0;
  i32 productionTicks = 0;
  i32 progress = 0;  // -1 until production starts, then the ticks produced
};

using CPurchaseOrderArray = CRecordArray<CPurchaseOrder>;
