// The production tick: staggered starts by an eighth of the production ticks, completion
// in the tick the progress reaches them, frozen queues without a production point, and the
// refund of a completed purchase that no delivery can make.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "economy_fixture.h"

namespace {

using namespace testing_support;

// Rebuilds when purchases start and finish from outside, by comparing the queues after each tick
// with what earlier ticks showed.
class ProductionTest : public EconomyTest {
 protected:
  struct Timeline {
    std::vector<i32> starts, completions;
  };
  // The tick (1 = the first after buying) each purchase starts and completes on, by serial.
  Timeline Run(i32 ticks) {
    // Maps keyed by serial, so the resulting vectors come out in ascending serial order whatever
    // queue a purchase stood in.
    std::map<u32, i32> started, done;
    std::map<u32, bool> seen;
    for (i32 tick = 1; tick <= ticks; ++tick) {
      player.TickProduction();
      std::map<u32, bool> now;
      for (i32 q = 0; q < player.productionQueues.GetSize(); ++q)
        for (i32 n = 0; n < player.productionQueues[q].orders.GetSize(); ++n) {
          const CPurchaseOrder& order = player.productionQueues[q].orders[n];
          now[order.serial] = true;
          // A waiting purchase stands at -1, so the first tick that leaves it at 0 is its start;
          // count keeps a later look from overwriting that tick.
          if (order.progress == 0 && !started.count(order.serial)) started[order.serial] = tick;
        }
      // A serial seen earlier and now absent has left its queue, which counts as completion. A
      // purchase that came and went within one tick would not be noticed, as seen is filled only
      // after the tick.
      for (auto [serial, present] : seen)
        if (!now.count(serial)) {
          done[serial] = tick;
          // Fallback for a purchase that was never caught at 0: the tick before it vanished is
          // taken as its start.
          if (!started.count(serial)) started[serial] = tick - 1;
        }
      for (auto [serial, present] : now) seen[serial] = true;
      // Finished serials must be forgotten, or each later tick would find them absent again and
      // move their completion to a later number.
      for (auto [serial, when] : done) seen.erase(serial);
    }
    Timeline timeline;
    for (auto [serial, when] : started) timeline.starts.push_back(when);
    for (auto [serial, when] : done) timeline.completions.push_back(when);
    return timeline;
  }
};

// The spacing is the ticks divided by 8, plus one when a remainder is left: 16 gives 2, 8 gives 1,
// 9 gives 2. Starts then lie one tick more than the spacing apart, so 16 starts at 1, 4 and 7. A
// value of 0 starts all three together. Completion follows the start by the production ticks, but
// by at least one tick, as 0 and -3 show.
TEST_F(ProductionTest, StartsAreSpacedByAnEighthOfTheProductionTicks) {
  struct Case {
    i32 productionTicks;
    std::vector<i32> starts, completions;
  } cases[] = {
      {16, {1, 4, 7}, {17, 20, 23}},
      {8, {1, 3, 5}, {9, 11, 13}},
      {9, {1, 4, 7}, {10, 13, 16}},
      {0, {1, 1, 1}, {2, 2, 2}},
      {-3, {1, 3, 5}, {2, 4, 6}},  // not a multiple of 8: spacing 1
  };
  for (const Case& c : cases) {
    // A queue keeps the ticks it was made with, so a leftover one would hide the value set next.
    player.productionQueues.RemoveAll();
    GetMutableRecordEntry(Id("Tank"))->SetValue(kValueProductionTicks, u32(c.productionTicks));
    Fund(1000);
    GivePoint();
    GiveAssemblyPoint();
    for (i32 n = 0; n < 3; ++n) ASSERT_EQ(player.BuyUnit(Id("Tank")), 1);
    // 30 ticks reach past the latest completion in the table, 23.
    const Timeline timeline = Run(30);
    EXPECT_EQ(timeline.starts, c.starts) << c.productionTicks;
    EXPECT_EQ(timeline.completions, c.completions) << c.productionTicks;
    EXPECT_EQ(player.productionQueues.GetSize(), 0) << c.productionTicks;
    // Three Tanks at 100 each leave 700 of 1000; a refund would leave more.
    EXPECT_EQ(player.money, 700) << "delivered, not paid back";
  }
}

// The Depot is bought first, yet the Tank's queue must run first, so the order of buying cannot
// explain the result.
TEST_F(ProductionTest, QueuesRunInAscendingTypeKeyAndFreezeWithoutAPoint) {
  Fund(1000);
  GivePoint();
  GiveAssemblyPoint();
  GetMutableRecordEntry(Id("Depot"))->SetValue(kValueProductionTicks, 4);
  GetMutableRecordEntry(Id("Tank"))->SetValue(kValueProductionTicks, 4);
  ASSERT_EQ(player.BuyBuilding(Id("Depot"), 20, 20, 0, 0), 1);
  ASSERT_EQ(player.BuyUnit(Id("Tank")), 1);
  player.TickProduction();
  player.TickProduction();
  // Two ticks have brought both purchases from -1 to 1. Without the point, five more ticks must
  // change nothing.
  player.RemoveProductionPoint(40, 40, 0, 0);
  for (i32 n = 0; n < 5; ++n) player.TickProduction();
  EXPECT_EQ(Progress(), (std::vector<std::vector<i32>>{{1}, {1}}));
  GivePoint();
  // Progress resumes at 1 and reaches 4 in exactly three ticks, so the frozen time neither counted
  // nor reset the work.
  for (i32 n = 0; n < 3; ++n) player.TickProduction();
  EXPECT_EQ(Progress(), (std::vector<std::vector<i32>>{}));
  // A line that is absent yields the log's size, so a Tank search that never happened fails the
  // comparison below.
  const auto at = [](const char* line) {
    return std::find(EconomyLog().begin(), EconomyLog().end(), line) - EconomyLog().begin();
  };
  EXPECT_LT(at("Tank search 40,40,0"), at("Truck search 40,40,0")) << "Tank's type comes first";
  // Only the Depot still has a delivery under way, by Truck; the Tank was placed directly.
  EXPECT_EQ(player.deliveries.GetSize(), 1);
}

// The air purchase comes first and makes the queue one that runs without a production point. The
// ground purchase joins it, is produced as well, and only fails at delivery.
TEST_F(ProductionTest, AnAirQueueRunsOnAndItsGroundPurchaseIsPaidBack) {
  Fund(1000);
  ASSERT_EQ(player.BuyUnitForTarget(Id("Scout"), 30, 30, 0), 1);
  ASSERT_EQ(player.BuyUnit(Id("Scout")), 1);
  EXPECT_EQ(player.money, 900);
  // With 8 production ticks the two purchases start in ticks 1 and 3 and finish in 9 and 11, so 12
  // ticks cover both.
  for (i32 n = 0; n < 12; ++n) player.TickProduction();
  EXPECT_EQ(player.productionQueues.GetSize(), 0);
  EXPECT_EQ(player.money, 950) << "the ground purchase had no production point";
  // Both purchases were counted at 50 each; the refund takes its 50 out of the statistics as well
  // as returning the money.
  EXPECT_EQ(player.statistics.counters[kStatisticUnitsCost], 50u);
  EXPECT_EQ(player.statistics.counters[kStatisticMoneySpent], 50u);
  EXPECT_EQ(std::count_if(EconomyLog().begin(), EconomyLog().end(),
                          [](const std::string& line) { return line.rfind("Plane launch", 0) == 0; }),
            1);
}

// Each case leaves a single obstacle in the way of delivery, and all must end alike: empty queue,
// full refund, no delivery left over.
TEST_F(ProductionTest, EveryWayThatCannotDeliverPaysBack) {
  struct Case {
    const char* name;
    const char* record;
    bool site, assembly, freePlace;
    const char* vehicleMissing;
  } cases[] = {
      {"no assembly point", "Tank", false, false, true, nullptr},
      {"no free place", "Tank", false, true, false, nullptr},
      {"no carrier", "Squad", false, true, true, "carrier"},
      {"no transport", "Depot", true, true, true, "transport"},
      {"no free place for the kit", "Depot", true, true, false, nullptr},
  };
  for (const Case& c : cases) {
    player.productionQueues.RemoveAll();
    // A z of 0xFFFF marks an assembly point that is not set. Point and vehicles are restored for
    // each case because the player and the race values carry over from the one before.
    player.assemblyPoint = CMapPos{0, 0, 0xFFFF};
    SetRaceValue(kValueRaceTransport, "Truck");
    SetRaceValue(kValueRaceInfantryCarrier, "Carrier");
    Fund(1000);
    GivePoint();
    if (c.assembly) GiveAssemblyPoint();
    queries.freePlace = c.freePlace;
    if (c.vehicleMissing)
      SetRaceValue(std::string(c.vehicleMissing) == "carrier" ? kValueRaceInfantryCarrier
                                                              : kValueRaceTransport,
                   nullptr);
    // With one production tick the first TickProduction starts the purchase and the second
    // completes it.
    GetMutableRecordEntry(Id(c.record))->SetValue(kValueProductionTicks, 1);
    ASSERT_EQ(c.site ? player.BuyBuilding(Id(c.record), 20, 20, 0, 0) : player.BuyUnit(Id(c.record)), 1)
        << c.name;
    player.TickProduction();
    player.TickProduction();
    EXPECT_EQ(player.productionQueues.GetSize(), 0) << c.name;
    EXPECT_EQ(player.money, 1000) << c.name;
    EXPECT_EQ(player.deliveries.GetSize(), 0) << c.name;
  }
}

}  // namespace

namespace {

using namespace testing_support;

class EconomyTickTest : public EconomyTest {};

// Shows the order inside a tick: production runs before queued orders are carried out.
TEST_F(EconomyTickTest, APurchaseQueuedInATickFirstAdvancesInTheNext) {
  Fund(1000);
  GivePoint();
  COrder buy = Order(288, "Tank");
  player.QueueOrder(&buy, nullptr);
  EXPECT_EQ(player.Tick(0), 1);
  // Still at -1 although the price is already gone: paying and starting happen in different ticks.
  EXPECT_EQ(Progress(), (std::vector<std::vector<i32>>{{-1}})) << "bought after production ran";
  EXPECT_EQ(player.money, 900);
  player.Tick(0);
  EXPECT_EQ(Progress(), (std::vector<std::vector<i32>>{{0}}));
}

// The counter must be exactly 1 and the points must already stand. A counter of 2 with points
// placed does nothing, so a missed tick is not made up for.
TEST_F(EconomyTickTest, TheAssemblyPointIsPlacedOnTheWorldsSecondTickOnceItsPointsStand) {
  struct Case {
    u32 worldTicks;
    i32 pointsPlaced;
    bool placed;
  } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}, {2, 1, false}};
  for (const Case& c : cases) {
    player.assemblyPoint = CMapPos{0, 0, 0xFFFF};
    level.tickCounter = c.worldTicks;
    level.productionPointsPlaced = c.pointsPlaced;
    player.Tick(0);
    EXPECT_EQ(player.assemblyPoint.z != 0xFFFF, c.placed) << c.worldTicks << " " << c.pointsPlaced;
  }
  // One of the four cases places the point, so a second marker would mean a placement the z check
  // did not show.
  EXPECT_EQ(madeObjects.made["Marker"], 1);
}

// With no point held the tick keeps both objects waiting. After that each tick sends one, so two
// objects need two ticks.
TEST_F(EconomyTickTest, TheTickSendsOneWaitingObjectOnceAPointIsHeld) {
  TMade first(kClassBuilding, &player), second(kClassBuilding, &player);
  player.DeliverObject(&first);
  player.DeliverObject(&second);
  player.Tick(0);
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 2);
  GivePoint();
  player.Tick(0);
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 1);
  player.Tick(0);
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 0);
  EXPECT_EQ(std::count(EconomyLog().begin(), EconomyLog().end(), "Truck collect"), 2);
}

}  // namespace
