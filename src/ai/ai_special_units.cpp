// Upkeep of two special units: a taker of category 2 that drives onto free production points
// (enemy-owned ones only when none is free), and a minelayer of category 3 that mines the
// ground around the player's sites. A missing one is requested once.
#include "ai/ai_player.h"

#include "objects/command_ids.h"

#include <algorithm>
#include <cstdlib>

#include "ai/ai_cells.h"
#include "buildings/building.h"
#include "buildings/passives/production_point.h"
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/commandable_object.h"
#include "objects/order.h"
#include "players/player.h"
#include "units/miner.h"

namespace {

constexpr u32 kAIUpkeepBit = 1u << 3;
constexpr i32 kTakerCategory = 2;
constexpr i32 kMinelayerCategory = 3;
constexpr i32 kUpkeepMode = 4;
constexpr i32 kNoPointDistance = 10000;
constexpr i32 kMiningReach = 5;
constexpr u8 kMinedBit = 0x04;

// The first unit of the pool as an object that takes orders.
COwnedObject* FirstOfPool(CAIUnitPool& pool) {
  return pool.IsEmpty() ? nullptr : dynamic_cast<COwnedObject*>(pool[0].Get());
}

const COrder* CurrentOrderOf(COwnedObject* object) {
  auto* commandable = dynamic_cast<CCommandableObject*>(object);
  return commandable ? commandable->GetCurrentOrder() : nullptr;
}

// The nearest point, by |dx| + |dy|, whose owner number passes; the list's last entry first.
CGeneric* NearestPoint(CAIObjectRefArray& points, CGeneric& unit, auto&& ownerPasses) {
  CGeneric* nearest = nullptr;
  i32 best = kNoPointDistance;
  for (i32 i = points.GetSize() - 1; i >= 0; --i) {
    auto* point = dynamic_cast<CProductionPoint*>(points[i].Get());
    if (!point || !ownerPasses(point->ownerSlot)) continue;
    const i32 d = std::abs(point->GetCellX() - unit.GetCellX()) +
                  std::abs(point->GetCellY() - unit.GetCellY());
    if (d < best) {
      best = d;
      nearest = point;
    }
  }
  return nearest;
}

}  // namespace

i32 CAIPlayer::MaintainSpecialUnits() {
  if (!(featureWord2 & kAIUpkeepBit) || !player) return 0;
  // A missing special unit of the category is requested: true when one was.
  auto request = [&](i32 category) {
    const i32 type = FindTypeOfCategory(category);
    if (type == -1 || CountPendingOfRecord(type) + Pool(category).GetSize() != 0) return false;
    QueueRequest(type, kUpkeepMode, 0, 0, 0);
    return true;
  };

  if (!request(kTakerCategory)) {
    COwnedObject* taker = FirstOfPool(Pool(kTakerCategory));
    const COrder* current = taker ? CurrentOrderOf(taker) : nullptr;
    if (taker && !(current && current->commandId == kCommandMove)) {
      CGeneric* point = NearestPoint(productionPoints, *taker, [](i32 owner) {
        return owner < 0 || owner > kAILastPlayerNumber;
      });
      const CPlayer* enemy = GetEnemyWorldPlayer();
      if (!point && enemy) {
        const i32 rival = enemy->GetIffNumber();
        point = NearestPoint(productionPoints, *taker, [&](i32 owner) { return owner == rival; });
      }
      if (point) {
        CObjectRef<COrder> order = MakeMoveOrder(point->GetCellX(), point->GetCellY(), 0);
        if (order) taker->BeginOrder(order.Get());
      }
    }
  }

  if (request(kMinelayerCategory)) return 1;
  auto* miner = dynamic_cast<CMiner*>(FirstOfPool(Pool(kMinelayerCategory)));
  if (!miner || !IsOfClass(miner->GetClassId(), kClassMiner)) return 1;
  if ((miner->GetCurrentOrder() && miner->IsLayingMine()) || !miner->HasMines()) return 1;

  // Cells outside the world are not free; the area stays inside it, the same on every peer.
  const CCellRect rect = AIWorldRect(player);
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* site = dynamic_cast<CBuilding*>((*buildings)[i].Get());
    if (!site || site->kind != kBuildingMoneySource) continue;
    const i32 bx = site->GetCellX(), by = site->GetCellY();
    i32 free = 0, mined = 0;
    for (i32 x = bx - kMiningReach; x < bx + kMiningReach; ++x) {
      for (i32 y = by - kMiningReach; y < by + kMiningReach; ++y) {
        if (!rect.Contains(x, y)) continue;
        const i32 cell = CellIndex(x, y);
        const u32 word = cellMaps.cellWords[cell];
        if (CellKind(word) >= 8 || CellObjectMarker(word, 0) != 0) continue;
        ++free;
        mined += (cellMaps.cellFlags[cell] & kMinedBit) != 0;
      }
    }
    if (free <= mined) continue;
    COrder* order = new COrder(kCommandMineArea);
    if (!order) return 1;
    order->firstPoint[0] = u8(std::max(bx - kMiningReach, rect.x0));
    order->firstPoint[1] = u8(std::max(by - kMiningReach, rect.y0));
    order->secondPoint[0] = u8(std::min(bx + kMiningReach, rect.x1 - 1));
    order->secondPoint[1] = u8(std::min(by + kMiningReach, rect.y1 - 1));
    miner->BeginOrder(order);
    order->Release();
    return 1;
  }
  return 1;
}
