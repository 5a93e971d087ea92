// Purchases: the checks the production tabs and the computer player ask, orders 288 to 292,
// and the site test that keeps two bought buildings apart.
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_orders.h"
#include "players/statistics_values.h"

namespace {

constexpr i32 kFreeCellSearch = 9;
constexpr u32 kBuiltOver = 4;

// What a purchase needs from a record, read once. A null entry means the record was not found; the
// zeros beside it are then no real price or duration, so entry has to be tested first.
struct CBuyRecord {
  const CRecordEntry* entry = nullptr;
  i32 price = 0;
  i32 productionTicks = 0;
  u32 flags = 0;
};

// A record passed in is used as it is and the id is not looked up; with null the id decides.
CBuyRecord ReadBuyRecord(i32 recordId, const CRecordEntry* record) {
  CBuyRecord read;
  read.entry = record ? record : GetRecordEntry(recordId);
  if (!read.entry) return read;
  read.price = i32(read.entry->GetValue(kValuePrice));
  read.productionTicks = i32(read.entry->GetValue(kValueProductionTicks));
  read.flags = read.entry->GetValue(kValueBuyFlags);
  return read;
}

bool BuyableWithoutPoint(const CBuyRecord& record) {
  return (record.flags & kBuyWithoutProductionPoint) != 0;
}

// Layer 0: cell kinds 0-4 and 7; layer 1 its floor bit; not built over. Cells off the maps
// are never free.
bool IsFreeReachCell(i32 x, i32 y, i32 layer) {
  // The bounds test has to come first, because the cell's index is used to read the map word just
  // below.
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  const u32 kind = CellKind(word);
  const bool passable = layer == 0 ? (kind <= 4 || kind == 7) : (word & kCellLayer1Floor) != 0;
  return passable && CellObjectMarker(word, layer) != kBuiltOver;
}

// At d = 1..9, +x, -x, +y, -y: the first free cell; none leaves the cell as it is.
void MoveToFreeCellNear(i32& x, i32& y, i32 layer) {
  // The order of the steps decides between cells at equal distance. From 10, 10 the cells tried
  // are 11, 10; 9, 10; 10, 11; 10, 9; then 12, 10 and so on. Diagonal cells are not tried.
  static constexpr i32 kSteps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (i32 d = 1; d <= kFreeCellSearch; ++d)
    for (const auto& step : kSteps)
      if (IsFreeReachCell(x + step[0] * d, y + step[1] * d, layer)) {
        x += step[0] * d;
        y += step[1] * d;
        return;
      }
}

}  // namespace

// Makes the same checks as Purchase does for a unit, but changes nothing. A price of 0 is allowed,
// a negative one makes the record unbuyable.
bool CPlayer::CanBuyUnit(i32 recordId, const CRecordEntry* record) const {
  const CBuyRecord read = ReadBuyRecord(recordId, record);
  if (!read.entry || read.price < 0 || money < read.price) return false;
  if (activeProductionPoint == -1 && !BuyableWithoutPoint(read)) return false;
  return HasRequiredBuildingsOfEntry(*read.entry);
}

bool CPlayer::CanBuyBuilding(i32 recordId, const CRecordEntry* record) const {
  const CBuyRecord read = ReadBuyRecord(recordId, record);
  if (!read.entry || read.price < 0 || money < read.price) return false;
  // Unlike for units, no record flag excuses a building from needing an active point.
  if (activeProductionPoint == -1) return false;
  return HasRequiredBuildingsOfEntry(*read.entry);
}

i32 CPlayer::BuyUnit(i32 recordId) { return Purchase(kOrderBuyUnit, recordId, CMapPos{}, 0); }

i32 CPlayer::BuyUnitForTarget(i32 recordId, i32 x, i32 y, i32 layer) {
  // A unit for a target is accepted on layer 0 only, which is why the site below has a fixed
  // layer.
  if (layer != 0 || !IsCellOnMap(x, y)) return 0;
  return Purchase(kOrderBuyUnitForTarget, recordId, CMapPos{u16(x), u16(y), 0}, 0);
}

i32 CPlayer::BuyBuilding(i32 recordId, i32 x, i32 y, i32 layer, u8 direction) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return 0;
  // Keeps the top two bits, leaving 0, 64, 128 or 192: a direction of 100 becomes 64. Purchase
  // relies on this when it divides by 64 to get an index.
  return Purchase(kOrderBuyBuilding, recordId, CMapPos{u16(x), u16(y), u16(layer)},
                  u8(direction & 0xC0));
}

// Common path of the three buy methods. All refusals come before the queue, the money and the
// statistics are touched, so a result of 0 means nothing was bought or charged. A result of 1
// means one order was appended, waiting for TickProduction.
i32 CPlayer::Purchase(u16 orderId, i32 recordId, const CMapPos& site, u8 direction) {
  if (recordId == -1) return 0;
  const CBuyRecord read = ReadBuyRecord(recordId, nullptr);
  if (!read.entry || read.price < 0 || money < read.price) return 0;
  const bool building = orderId == kOrderBuyBuilding;
  if (activeProductionPoint == -1 && (building || !BuyableWithoutPoint(read))) return 0;
  if (!HasRequiredBuildingsOfEntry(*read.entry)) return 0;
  CFootprint footprint;
  // Only a human player's building is tested against earlier purchases here. For other purchases
  // the footprint keeps its default values, and those are stored in the order.
  if (building && globalPlayer && globalPlayer->kind == kPlayerHuman) {
    const i32 prototype = FindOrCreatePrototype(recordId);
    if (prototype < 0) return 0;
    // Directions 0, 64, 128 and 192 select entries 0 to 3 of the prototype's footprints, which
    // were measured in the same steps.
    const i32 d = direction / 64;
    const CPrototypeEntry& entry = prototypes[prototype];
    footprint = CFootprint{entry.occupiedMasks[d], entry.secondMasks[d], i32(entry.footprintX[d]),
                           i32(entry.footprintY[d])};
    if (IsSiteTaken(site.x, site.y, site.z, footprint.occupiedMask, footprint.secondMask,
                    footprint.anchorX, footprint.anchorY))
      return 0;
  }
  const u32 key = TypeKeyOf(recordId);
  bool inserted = false;
  CProductionQueue& queue = productionQueues.FindOrInsert(key, &inserted);
  // Set only by the order that opens the queue. Later orders join it under these values, and its
  // productionTicks set the spacing between starts.
  if (inserted) {
    queue.buildingFlag = building ? 1 : 0;
    queue.noProductionPointFlag = orderId == kOrderBuyUnitForTarget ? 1 : 0;
    queue.productionTicks = read.productionTicks;
  }
  const u32 serial = u32(purchaseCounter++);
  // The statistics record the amount SpendMoney returns, while the order below keeps the record's
  // price.
  const i32 paid = SpendMoney(read.price, 0);
  AddStatisticValue(statistics, building ? kStatisticBuildingsCost : kStatisticUnitsCost, 0, paid);
  AddStatisticValue(statistics, kStatisticMoneySpent, 0, paid);
  AddTypeCount(recordId);
  CPurchaseOrder& order = queue.orders.AddNew();
  order.serial = serial;
  order.siteFlag = building ? 1 : 0;
  order.secondDeliveryFlag = orderId == kOrderBuyUnitForTarget ? 1 : 0;
  order.recordId = recordId;
  order.site = orderId == kOrderBuyUnit ? CMapPos{0, 0, 0} : site;
  order.direction = building ? direction : 0;
  order.occupiedMask = footprint.occupiedMask;
  order.secondMask = footprint.secondMask;
  order.footprintX = u32(footprint.anchorX);
  order.footprintY = u32(footprint.anchorY);
  // Kept with the order because a cancel or a failed delivery pays back this amount without
  // reading the record again.
  order.price = read.price;
  order.productionTicks = read.productionTicks;
  // Marks the order as waiting. TickProduction sets it to 0 when production starts.
  order.progress = -1;
  return 1;
}

i32 CPlayer::CancelUnitPurchase(i32 recordId) { return CancelPurchase(recordId, kStatisticUnitsCost); }

i32 CPlayer::CancelBuildingPurchase(i32 recordId) {
  return CancelPurchase(recordId, kStatisticBuildingsCost);
}

// Takes back the newest order of the type, the last in its queue, so older ones keep their
// progress. The whole price goes to AddMoney even if production has begun. Returns 0 if nothing of
// the type is queued.
i32 CPlayer::CancelPurchase(i32 recordId, i32 statistic) {
  if (recordId == -1) return 0;
  const i32 index = productionQueues.Find(TypeKeyOf(recordId));
  if (index < 0 || productionQueues[index].orders.IsEmpty()) return 0;
  CPurchaseOrderArray& orders = productionQueues[index].orders;
  // The price has to be read before RemoveAt drops the order.
  const i32 refund = AddMoney(orders[orders.GetSize() - 1].price, 0);
  AddStatisticValue(statistics, statistic, 0, -refund);
  AddStatisticValue(statistics, kStatisticMoneySpent, 0, -refund);
  orders.RemoveAt(orders.GetSize() - 1);
  if (orders.IsEmpty()) productionQueues.RemoveAt(index);
  return 1;
}

// Compares the asked footprint with those of purchases only, both queued and in deliveries. It
// does not look at what already stands on the map.
bool CPlayer::IsSiteTaken(i32 x, i32 y, i32 layer, u64 occupiedMask, u64 secondMask, i32 xOffset,
                          i32 yOffset) const {
  const CFootprint asked{occupiedMask, secondMask, xOffset, yOffset};
  const auto collides = [&](const CPurchaseOrder& order) {
    // An order with an empty occupied mask covers no cells and so cannot block a site.
    if (order.occupiedMask == 0) return false;
    const CFootprint bought{order.occupiedMask, order.secondMask, i32(order.footprintX),
                            i32(order.footprintY)};
    return playerObjectQueries->FootprintsOverlap(x, y, layer, asked, order.site.x, order.site.y,
                                                  order.site.z, bought);
  };
  for (i32 q = 0; q < productionQueues.GetSize(); ++q) {
    const CProductionQueue& queue = productionQueues[q];
    if (!queue.buildingFlag) continue;
    for (i32 n = 0; n < queue.orders.GetSize(); ++n)
      if (collides(queue.orders[n])) return true;
  }
  for (i32 n = 0; n < deliveries.GetSize(); ++n)
    if (collides(deliveries[n])) return true;
  return false;
}

// Answers false without an active point or a computer player, since the latter's connection test
// gives the result.
bool CPlayer::CanReachFromProductionPoint(i32 x, i32 y, i32 layer) {
  i32 px = 0, py = 0, pLayer = 0;
  if (!GetActiveProductionPoint(px, py, pLayer) || !aiPlayer) return false;
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  // The target is moved only if it is built over; a cell impassable for another reason goes to the
  // connection test unchanged. If no free cell lies within 9 steps, the original cell is tested.
  if (CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], layer) == kBuiltOver)
    MoveToFreeCellNear(x, y, layer);
  // The point's own cell is built over by the point: the way out starts beside it.
  if (!IsFreeReachCell(px, py, pLayer)) MoveToFreeCellNear(px, py, pLayer);
  return aiPlayer->AreCellsConnected(px, py, pLayer, x, y, layer);
}
