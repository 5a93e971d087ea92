// Hostile economy orders, as a peer or a script may send them: record -1, ids of no record,
// short records, layer bytes the maps lack. Each is refused or clamped and nothing changes.
#include <gtest/gtest.h>

#include <tuple>

#include "economy_fixture.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

class EconomyBadInputTest : public EconomyTest {
 protected:
  // Takes a snapshot that compares as one value. The queues are represented by their lengths, so a
  // purchase wrongly added or removed shows, while progress inside an order does not.
  auto State() const {
    std::vector<i32> queues;
    for (i32 q = 0; q < player.productionQueues.GetSize(); ++q)
      queues.push_back(player.productionQueues[q].orders.GetSize());
    return std::make_tuple(player.money, queues, player.purchaseCounter,
                           player.GetStandingOrders().GetSize(), player.activeProductionPoint,
                           player.assemblyPoint, player.deliveries.GetSize());
  }
};

TEST_F(EconomyBadInputTest, HostileOrdersAreRefusedAndChangeNothing) {
  Fund(1000);
  // Money, a production point, an assembly point and one valid purchase are set up first, so that
  // a wrongly accepted cancel or point order has something to change.
  GivePoint();
  player.AddProductionPoint(45, 40, 0, 0);
  GiveAssemblyPoint();
  offers.offers["Tank"] = 3;
  ASSERT_EQ(player.BuyUnit(Id("Tank")), 1);
  const i32 unknown = 0x7FFF1234;
  struct Case {
    const char* name;
    COrder order;
    // Zero keeps the record the order was built with; the rows for unknown ids pass a null name
    // and put 0x7FFF1234 here instead.
    i32 record;  // overrides the order's record when not 0
    u32 parameter;
  } cases[] = {
      {"buy record -1", Order(kOrderBuyUnit, nullptr), 0, 0},
      {"buy an unknown id", Order(kOrderBuyUnit, nullptr), unknown, 0},
      {"buy at a negative price", Order(kOrderBuyUnit, "Broken"), 0, 0},
      {"air to layer 9", Order(kOrderBuyUnitForTarget, "Scout", 10, 10, 9), 0, 0},
      {"a site on layer 9", Order(kOrderBuyBuilding, "Depot", 10, 10, 9, 3), 0, 0},
      {"a building of an unknown id", Order(kOrderBuyBuilding, nullptr, 10, 10, 0), unknown, 0},
      {"cancel record -1", Order(kOrderCancelUnitPurchase, nullptr), 0, 0},
      {"cancel an unknown type", Order(kOrderCancelBuildingPurchase, nullptr), unknown, 0},
      {"a point on layer 9", Order(kOrderSetActiveProductionPoint, nullptr, 45, 40, 9), 0, 0},
      {"a point that is not the player's", Order(kOrderSetActiveProductionPoint, nullptr, 9, 9), 0, 0},
      {"an assembly point on layer 9", Order(kOrderSetAssemblyPoint, nullptr, 10, 10, 9), 0, 0},
      {"a standing order for record -1", Order(kOrderStandingOrder, nullptr, 1), 0, 13},
      {"a standing order of another command", Order(kOrderStandingOrder, "Tank", 1), 0, 99},
      {"a standing order for an unknown id", Order(kOrderStandingOrder, nullptr, 1), unknown, 13},
  };
  const auto before = State();
  // All rows run on the same player against a single snapshot, so a change that slips through in
  // one row also fails the rows after it.
  for (Case& c : cases) {
    if (c.record) c.order.firstRecordId = c.record;
    c.order.parameter = c.parameter;
    // A refused order still answers 1, so the result cannot tell refusal from success; only the
    // unchanged state does.
    EXPECT_EQ(Execute(c.order), 1) << c.name;
    EXPECT_EQ(State(), before) << c.name;
  }
  EXPECT_FALSE(player.CanBuyUnit(unknown));
  EXPECT_FALSE(player.CanBuyBuilding(-1));
  EXPECT_FALSE(player.CanBuyUnit(Id("Broken")));
  EXPECT_TRUE(player.HasRequiredBuildings(Id("Marker"))) << "too short to name any";
  // Layer 9 answers false even with every mask bit set and coordinates at 255.
  EXPECT_FALSE(player.IsSiteTaken(255, 255, 9, ~0ull, ~0ull, 5, 5));
  EXPECT_FALSE(player.CanReachFromProductionPoint(-5, 300, 9));
}

}  // namespace
