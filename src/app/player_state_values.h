// SPDX-License-Identifier: GPL-3.0-or-later
// The values of a player's own state that a saved game must give back as they stood: its money
// and stores, its limits, its purchases in flight and its statistics. The state hash and the
// state dump walk the same list, so a value the save drops moves both.
#pragma once

#include "objects/player_record.h"
#include "players/player.h"

// visit(name, index, value) for each value in a fixed order; index is the entry of a list the
// value belongs to (a queue's order as queue * 1000 + order), -1 for a single value.
template <class Visit>
void ForEachPlayerStateValue(const CPlayer& player, Visit&& visit) {
  visit("money", -1, player.money);
  visit("bankCapacity", -1, player.bankCapacity);
  visit("bankStored", -1, player.bankStored);
  visit("capacityTotal", -1, player.capacityTotal);
  const struct {
    const char* name;
    const CPlayerLimit& limit;
  } limits[] = {{"militaryUnitsLimit", player.militaryUnitsLimit},
                {"civilUnitsLimit", player.civilUnitsLimit},
                {"militaryBuildingsLimit", player.militaryBuildingsLimit},
                {"civilBuildingsLimit", player.civilBuildingsLimit}};
  for (i32 i = 0; i < 4; ++i) {
    visit(limits[i].name, 0, i64(limits[i].limit.enabled));
    visit(limits[i].name, 1, limits[i].limit.limit);
    visit(limits[i].name, 2, limits[i].limit.count);
  }
  visit("purchaseCounter", -1, player.purchaseCounter);
  const auto order = [&](const char* name, i32 index, const CPurchaseOrder& o) {
    visit(name, index, o.recordId);
    visit(name, index, i64(o.serial));
    visit(name, index, o.price);
    visit(name, index, o.productionTicks);
    visit(name, index, o.progress);
  };
  for (i32 q = 0; q < player.productionQueues.GetSize(); ++q) {
    const CProductionQueue& queue = player.productionQueues[q];
    visit("productionQueue", q * 1000, i64(queue.typeKey));
    visit("productionQueue", q * 1000, queue.productionTicks);
    for (i32 n = 0; n < queue.orders.GetSize(); ++n) order("productionQueue", q * 1000 + n + 1, queue.orders[n]);
  }
  for (i32 n = 0; n < player.deliveries.GetSize(); ++n) order("delivery", n, player.deliveries[n]);
  const CPlayerRecord& record = player.statistics;
  for (i32 i = 0; i < kStatisticSingleCounters; ++i) visit("statistic", i, i64(record.counters[i]));
  for (i32 i = 0; i < kStatisticPlayers; ++i) {
    visit("buildingsDestroyed", i, i64(record.buildingsDestroyed[i]));
    visit("unitsDestroyed", i, i64(record.unitsDestroyed[i]));
    visit("humansKilled", i, i64(record.humansKilled[i]));
  }
}
