// Purchases: the checks and orders 288, 289 and 291 refuse without changing anything, a
// purchase joins its type's queue as it stands, bought sites of a human player stay apart,
// and a cancellation takes back the newest purchase with its price.
#include <gtest/gtest.h>

#include <functional>

#include "economy_fixture.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

class PurchaseTest : public EconomyTest {};

// Each row runs the check, where one exists, and then the order against the same state, and
// compares money, queues, statistics and counter with the expected outcome.
TEST_F(PurchaseTest, RefusalsChangeNothingAndTheChecksAgreeWithTheOrders) {
  struct Case {
    const char* name;
    COrder order;
    bool point;
    i32 money;
    std::function<void(CPlayer&)> setup;
    bool bought;
  };
  const auto needsFactory = [](CPlayer&) {
    GetMutableRecordEntry(Id("Tank"))->SetValue(kValueFirstLinked, u32(Id("Factory")));
  };
  // Sets up the missing Factory first, so that switching the requirements off is what lets the
  // purchase through.
  const auto noRequirements = [&](CPlayer& p) {
    needsFactory(p);
    p.requiresBuildings = 0;
  };
  // Money is set close to the price where it matters: a Tank costs 100, so 100 buys it and 99 does
  // not.
  const Case cases[] = {
      {"a plain unit", Order(288, "Tank"), true, 100, nullptr, true},
      {"a 0x100 unit without a point", Order(288, "Scout"), false, 100, nullptr, true},
      {"a 0x100 unit by air without a point", Order(289, "Scout", 10, 10, 0), false, 100, nullptr, true},
      {"a plain unit without a point", Order(288, "Tank"), false, 100, nullptr, false},
      {"a building without a point", Order(291, "Depot", 20, 20), false, 1000, nullptr, false},
      {"a building", Order(291, "Depot", 20, 20), true, 1000, nullptr, true},
      {"short of money", Order(288, "Tank"), true, 99, nullptr, false},
      {"a required building missing", Order(288, "Tank"), true, 100, needsFactory, false},
      {"requirements switched off", Order(288, "Tank"), true, 100, noRequirements, true},
      {"air delivery to layer 1", Order(289, "Scout", 10, 10, 1), true, 100, nullptr, false},
      {"record -1", Order(288, nullptr), true, 1000, nullptr, false},
      {"a negative price", Order(288, "Broken"), true, 1000, nullptr, false},
      {"a site on layer 9", Order(291, "Depot", 20, 20, 9), true, 1000, nullptr, false},
  };
  for (const Case& c : cases) {
    player.productionQueues.RemoveAll();
    player.productionPoints.RemoveAll();
    player.activeProductionPoint = -1;
    player.requiresBuildings = 1;
    // All bits set means no linked building. This must come before setup, which may link the
    // Factory again.
    GetMutableRecordEntry(Id("Tank"))->SetValue(kValueFirstLinked, 0xFFFFFFFF);
    if (c.point) GivePoint();
    Fund(c.money);
    if (c.setup) c.setup(player);
    const i32 record = c.order.firstRecordId;
    // The checks take only a record. An order refused for its site, such as the one on layer 9,
    // would pass CanBuyBuilding, so that row skips the comparison.
    if (c.order.commandId == kOrderBuyUnit) {
      EXPECT_EQ(player.CanBuyUnit(record), c.bought) << c.name;
    }
    if (c.order.commandId == kOrderBuyBuilding && c.order.firstPoint[2] == 0) {
      EXPECT_EQ(player.CanBuyBuilding(record), c.bought) << c.name;
    }
    // The spent counter runs on through the whole table, so each case is measured against its
    // value just before the order.
    const u32 spent = player.statistics.counters[kStatisticMoneySpent];
    // The order returns 1 for refused purchases too, so success has to be read from the state
    // below.
    EXPECT_EQ(Execute(c.order), 1) << c.name;
    // The price is looked up only for a purchase that went through, which keeps record -1 from
    // being looked up at all.
    const i32 price = c.bought ? i32(GetRecordEntry(record)->GetValue(kValuePrice)) : 0;
    EXPECT_EQ(player.money, c.money - price) << c.name;
    EXPECT_EQ(player.productionQueues.GetSize(), c.bought ? 1 : 0) << c.name;
    EXPECT_EQ(player.statistics.counters[kStatisticMoneySpent] - spent, u32(price)) << c.name;
    EXPECT_EQ(player.purchaseCounter, c.bought ? 1 : 0) << c.name;
    // Set back by hand so that the next successful case again expects exactly 1.
    player.purchaseCounter = 0;
  }
}

// The air purchase makes the queue with 8 ticks and the flag to run without a point. The record is
// then changed to 40 before the ground purchase joins: the queue keeps 8, while the new order
// carries 40 of its own.
TEST_F(PurchaseTest, AJoiningPurchaseKeepsTheQueueAsTheFirstMadeIt) {
  Fund(1000);
  // The limit of 5 leaves room for both purchases, and the entry lets the test see that air and
  // ground purchases are counted together.
  player.typeCountLimits.FindOrInsert(TypeKeyOf(Id("Scout"))).limit = 5;
  EXPECT_EQ(player.BuyUnitForTarget(Id("Scout"), 12, 34, 0), 1);
  GetMutableRecordEntry(Id("Scout"))->SetValue(kValueProductionTicks, 40);
  EXPECT_EQ(player.BuyUnit(Id("Scout")), 1);
  ASSERT_EQ(player.productionQueues.GetSize(), 1);
  const CProductionQueue& queue = player.productionQueues[0];
  EXPECT_EQ(queue.productionTicks, 8);
  EXPECT_EQ(queue.noProductionPointFlag, 1u);
  EXPECT_EQ(queue.buildingFlag, 0u);
  ASSERT_EQ(queue.orders.GetSize(), 2);
  const CPurchaseOrder& air = queue.orders[0];
  const CPurchaseOrder& ground = queue.orders[1];
  EXPECT_EQ(air.serial, 0u);
  EXPECT_EQ(air.secondDeliveryFlag, 1u);
  EXPECT_EQ(air.site, (CMapPos{12, 34, 0}));
  EXPECT_EQ(ground.serial, 1u);
  EXPECT_EQ(ground.secondDeliveryFlag, 0u);
  // A ground purchase has no target, so its site stays at zero instead of taking over the one from
  // the order ahead of it.
  EXPECT_EQ(ground.site, (CMapPos{0, 0, 0}));
  EXPECT_EQ(ground.productionTicks, 40);
  EXPECT_EQ(ground.progress, -1);
  EXPECT_EQ(player.typeCountLimits[0].count, 2);
  EXPECT_EQ(player.statistics.counters[kStatisticUnitsCost], 100u);
}

// Sites are compared through the footprint a purchase carries, both with queued purchases and with
// deliveries on their way.
TEST_F(PurchaseTest, AHumanPlayersSitesStayApartFromBuildingsBoughtOrOnTheirWay) {
  Fund(5000);
  GivePoint();
  CPurchaseOrder onItsWay;
  onItsWay.recordId = Id("Depot");
  onItsWay.site = CMapPos{50, 50, 0};
  onItsWay.occupiedMask = 1;
  player.deliveries.Add(onItsWay);
  CPurchaseOrder computerBought = onItsWay;
  computerBought.site = CMapPos{80, 80, 0};
  // With an empty mask there is no footprint to collide with, which is why a human may buy at
  // 80,80, the very same cell.
  computerBought.occupiedMask = 0;
  player.deliveries.Add(computerBought);
  // 21,20 is refused beside 20,20 but allowed on layer 1, and 50,51 is refused beside the delivery
  // at 50,50. The computer player gets 20,21 although a human's site lies next to it.
  struct Case {
    u8 x, y, layer;
    u32 kind;
    bool bought;
  } cases[] = {
      {20, 20, 0, kPlayerHuman, true},     {21, 20, 0, kPlayerHuman, false},
      {21, 20, 1, kPlayerHuman, true},     {50, 51, 0, kPlayerHuman, false},
      {80, 80, 0, kPlayerHuman, true},     {20, 21, 0, kPlayerComputer, true},
  };
  i32 queued = 0;
  for (const Case& c : cases) {
    slot.kind = c.kind;
    EXPECT_EQ(player.BuyBuilding(Id("Depot"), c.x, c.y, c.layer, 0), c.bought ? 1 : 0)
        << int(c.x) << "," << int(c.y) << "," << int(c.layer);
    queued += c.bought;
    // The ASSERT guards the index on the next line, and shows that purchases for different sites
    // still share one queue.
    ASSERT_EQ(player.productionQueues.GetSize(), 1);
    EXPECT_EQ(player.productionQueues[0].orders.GetSize(), queued);
  }
  const CPurchaseOrder& last = player.productionQueues[0].orders[queued - 1];
  EXPECT_EQ(last.occupiedMask, 0u) << "a computer player's purchase carries no footprint";
  EXPECT_EQ(player.productionQueues[0].orders[0].occupiedMask, 1u);
  EXPECT_EQ(madeObjects.made["Depot"], 1) << "one prototype for all the site tests";
}

// Prices are 100, 150 and 100, so 650 is left. Naming Tank2 returns 100, because the newest
// purchase is a Tank, and only the next cancellation returns the 150.
TEST_F(PurchaseTest, ACancellationTakesBackTheNewestPurchaseWithItsPrice) {
  Fund(1000);
  GivePoint();
  for (const char* record : {"Tank", "Tank2", "Tank"}) EXPECT_EQ(player.BuyUnit(Id(record)), 1);
  // One tick starts the first Tank, so the last cancellation below meets an order already under
  // way.
  player.TickProduction();
  EXPECT_EQ(player.money, 650);
  EXPECT_EQ(Execute(Order(kOrderCancelUnitPurchase, "Tank2")), 1);
  EXPECT_EQ(player.money, 750) << "the newest of the type, whatever its record";
  ASSERT_EQ(player.productionQueues[0].orders.GetSize(), 2);
  EXPECT_EQ(player.productionQueues[0].orders[1].recordId, Id("Tank2"));
  EXPECT_EQ(Execute(Order(kOrderCancelBuildingPurchase, "Tank")), 1);
  EXPECT_EQ(player.money, 900);
  EXPECT_EQ(player.statistics.counters[kStatisticUnitsCost], 250u);
  // The building order cancelled a unit, and the 150 is taken from the counter of the order used.
  // Starting at 0, the unsigned counter wraps to 4294967146, while the units counter stays at 250.
  EXPECT_EQ(player.statistics.counters[kStatisticBuildingsCost], u32(-150));
  EXPECT_EQ(player.CancelUnitPurchase(Id("Tank")), 1) << "even an order under way";
  EXPECT_EQ(player.productionQueues.GetSize(), 0);
  EXPECT_EQ(player.money, 1000);
  // With nothing left, or with record -1, the cancellation returns 0 and pays nothing.
  EXPECT_EQ(player.CancelUnitPurchase(Id("Tank")), 0);
  EXPECT_EQ(player.CancelUnitPurchase(-1), 0);
  EXPECT_EQ(player.money, 1000);
}

}  // namespace

namespace {

using namespace testing_support;

// Answers every question with yes and keeps its six arguments, so a test can see which cells the
// player settled on before asking.
class TRouteMap : public CComputerPlayer {
 public:
  bool AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) override {
    asked = {x1, y1, layer1, x2, y2, layer2};
    return true;
  }
  std::vector<i32> asked;
};

// The search tries the cell itself, then +x, -x, +y and the rest of the nearest ring before it
// goes farther out. With all four direct neighbours taken it asks for 12,10.
TEST_F(PurchaseTest, ABuiltOverCellIsReachedThroughTheNearestFreeCellAroundIt) {
  GivePoint(40, 40);
  auto* routes = new TRouteMap;
  // Attach hands the new map to the player; the plain pointer stays behind for reading what was
  // asked.
  player.aiPlayer.Attach(routes);
  const auto builtOver = [](i32 x, i32 y) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = WithCellObjectMarker(word, 0, 4);
  };
  struct Case {
    const char* name;
    std::vector<std::pair<i32, i32>> built;
    std::vector<u32> water;  // cells (x) on row 10 of kind 9
    std::vector<i32> want;   // the cell asked for, on layer 0
  } cases[] = {
      {"a free cell as it is", {}, {}, {10, 10}},
      {"+x first", {{10, 10}}, {}, {11, 10}},
      {"then -x", {{10, 10}, {11, 10}}, {}, {9, 10}},
      {"water is not free", {{10, 10}}, {11, 9}, {10, 11}},
      {"farther only when the ring is taken", {{10, 10}, {11, 10}, {9, 10}, {10, 11}, {10, 9}},
       {}, {12, 10}},
  };
  for (const Case& c : cases) {
    // The cell words are shared by all cases, so a marker or water cell left over would change the
    // next search.
    std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
    for (auto [x, y] : c.built) builtOver(x, y);
    for (u32 x : c.water) cellMaps.cellWords[CellIndex(i32(x), 10)] = WithCellKind(0, 9);
    EXPECT_TRUE(player.CanReachFromProductionPoint(10, 10, 0)) << c.name;
    EXPECT_EQ(routes->asked, (std::vector<i32>{40, 40, 0, c.want[0], c.want[1], 0})) << c.name;
  }
  // List and active index are cleared together, so the index does not point into an empty list.
  player.productionPoints.RemoveAll();
  player.activeProductionPoint = -1;
  EXPECT_FALSE(player.CanReachFromProductionPoint(10, 10, 0)) << "no production point";
}

// The same search applies to the start of the way: 40,40 is taken by the point itself, so the
// route begins at the first neighbour in +x, 41,40.
TEST_F(PurchaseTest, TheWayFromAPointThatStandsOnItsOwnCellStartsBesideIt) {
  GivePoint(40, 40);
  auto* routes = new TRouteMap;
  player.aiPlayer.Attach(routes);
  std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
  u32& point = cellMaps.cellWords[CellIndex(40, 40)];
  point = WithCellObjectMarker(point, 0, 4);
  EXPECT_TRUE(player.CanReachFromProductionPoint(10, 10, 0));
  EXPECT_EQ(routes->asked, (std::vector<i32>{41, 40, 0, 10, 10, 0}));
}

}  // namespace
