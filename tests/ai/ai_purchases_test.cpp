// Purchases and the request queue through the real player, and the unit picks and counts that
// serve them.
#include <gtest/gtest.h>

#include "ai_economy_fixture.h"
#include "players/player_orders.h"

namespace {

using namespace ai_testing;

class AIPurchasesTest : public AIEconomyTest {
 protected:
  AIPurchasesTest() {
    AI().ClassifyType("Tank", 8, 0x5200);
    AI().ClassifyType("HeavyTank", 8, 0x5300);
    AI().ClassifyType("Jeep", 7, 0x9910);
    AI().ClassifyType("Medic", 21, 0);
    AI().ClassifyType("Spy", 16, 0);
    AI().ClassifyType("Crew", 23, 0);
    AI().ClassifyType("Rifle", 5, 0x0011);
    AI().BuildTypeTable();
  }
  i32 QueuedPurchases() const {
    i32 count = 0;
    for (const CProductionQueue& queue : player->GetPendingOrders()) count += queue.orders.GetSize();
    return count;
  }
};

TEST_F(AIPurchasesTest, TheQueueRefusesLateRequestsWhenFullAndUrgentOnesGoFirst) {
  CAIPlayer& ai = AI();
  for (i32 i = 0; i < 17; ++i) EXPECT_EQ(ai.QueueRequest(Id("Rifle"), 6, 0, 0, 0), 1);
  EXPECT_EQ(ai.QueueRequest(Id("Rifle"), 5, 0, 0, 0), 0);
  EXPECT_EQ(ai.QueueRequest(Id("Rifle"), 4, 0, 0, 0), 1);
  EXPECT_EQ(ai.QueueRequest(Id("Tank"), 9, 3, 4, 1), 1);
  EXPECT_EQ(ai.requestQueue.GetSize(), 19);
  EXPECT_EQ(ai.requestQueue[0].recordId, Id("Tank"));
  EXPECT_EQ(ai.requestQueue[0].cell.x, 3);
  EXPECT_EQ(ai.requestQueue[18].mode, 4);
  // A record outside the production list is refused at any length.
  EXPECT_EQ(ai.QueueRequest(Id("Base"), 0, 0, 0, 1), 0);
}

TEST_F(AIPurchasesTest, AFullQueueTakesOnlyUpkeepDevelopmentAndUrgentRequests) {
  struct Case {
    i32 mode, urgent, queued;
  };
  const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 1},
                        {23, 0, 0}, {3, 1, 1}, {23, 1, 1}};
  CAIPlayer& ai = AI();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.urgent ? ", urgent" : ""));
    ai.requestQueue.RemoveAll();
    for (i32 i = 0; i < 16; ++i) ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Rifle"), 4});
    // One short of full every request goes in.
    EXPECT_EQ(ai.QueueRequest(Id("Jeep"), c.mode, 0, 0, c.urgent), 1);
    EXPECT_EQ(ai.QueueRequest(Id("Jeep"), c.mode, 0, 0, c.urgent), c.queued);
    EXPECT_EQ(ai.requestQueue.GetSize(), 17 + c.queued);
  }
}

// Without money the head waits, while every production pass asks for the mode-3 pick again:
// a category-7 type, which keeps its own balance step asking.
TEST_F(AIPurchasesTest, AComputerPlayerWithoutMoneyKeepsItsQueueWithinTheLimit) {
  CAIPlayer& ai = AI();
  player->SetMoney(0);
  ai.Pool(7).Add(CObjectRef<>(Object(kClassUnit, "Jeep", 30, 30)));
  ai.productionMode = 0;
  // Player 2's production turns: serving at T mod 50 = 7, the pass at T mod 50 = 34.
  for (u32 t = 16; t <= 20000; ++t) {
    if (t % 50 != 7 && t % 50 != 34) continue;
    world->tickCounter = t;
    ai.Think();
  }
  // The mode-3 requests stop at the limit; the medics of the crew balance stop by their own count.
  EXPECT_EQ(ai.requestQueue.GetSize(), 17);
  EXPECT_TRUE(ai.orderedRecords.IsEmpty());
}

TEST_F(AIPurchasesTest, PurchasesSpendQueueAndAreForgottenWhenTheUnitArrives) {
  CAIPlayer& ai = AI();
  const i32 money = player->money;
  EXPECT_EQ(ai.BuyUnit(Id("Tank"), 0, 0), 1);
  EXPECT_EQ(player->money, money - kUnitPrice);
  EXPECT_EQ(QueuedPurchases(), 1);
  EXPECT_EQ(ai.BuyUnit(Id("Crew"), 12, 34), 1);
  EXPECT_EQ(ai.deliveryX, 12);
  EXPECT_EQ(ai.deliveryY, 34);
  ASSERT_EQ(ai.orderedRecords.GetSize(), 2);
  EXPECT_EQ(ai.CountPendingOfRecord(Id("Tank")), 1);
  EXPECT_EQ(ai.CountPendingCrewCategories(), 1);
  // Never: outside the production list; not now: no money.
  EXPECT_EQ(ai.BuyUnit(Id("Base"), 0, 0), 2);
  player->SetMoney(0);
  EXPECT_EQ(ai.BuyUnit(Id("Tank"), 0, 0), 0);

  TEconomyObject* crew = Object(kClassUnit, "Crew", 12, 34);
  ai.OnUnitAdded(crew, 0);
  EXPECT_EQ(ai.deliveryX, -1);
  EXPECT_EQ(ai.deliveryY, -1);
  ASSERT_EQ(ai.orderedRecords.GetSize(), 1);
  EXPECT_EQ(ai.orderedRecords[0], Id("Tank"));
  ASSERT_EQ(ai.Pool(23).GetSize(), 1);
}

TEST_F(AIPurchasesTest, AFourthSpecialUnitIsHeldBackAndSpecialRequestsTakeTheBestType) {
  CAIPlayer& ai = AI();
  for (i32 i = 0; i < 3; ++i) ai.orderedRecords.Add(Id("Spy"));
  const i32 money = player->money;
  EXPECT_EQ(ai.BuyUnit(Id("Medic"), 0, 0), 1);
  EXPECT_EQ(player->money, money);
  EXPECT_EQ(ai.orderedRecords.GetSize(), 3);

  ai.orderedRecords.RemoveAll();
  ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Spy"), 0});
  ai.productionMode = 0;
  EXPECT_EQ(ai.ServeRequestQueue(), 1);
  ASSERT_EQ(ai.orderedRecords.GetSize(), 1);
  EXPECT_EQ(ai.orderedRecords[0], Id("Medic"));
  EXPECT_TRUE(ai.requestQueue.IsEmpty());
}

TEST_F(AIPurchasesTest, ServingRaisesTheLevelByCategoryAndCyclesTheMode) {
  CAIPlayer& ai = AI();
  for (const char* name : {"Jeep", "Tank", "Rifle", "Rifle"})
    ai.requestQueue.Add(CAIRequest{CMapPos{}, Id(name), 0});
  ai.productionMode = 1;
  const i32 modes[] = {0, -1, -2, 1};
  for (i32 expected : modes) {
    ai.ServeRequestQueue();
    EXPECT_EQ(ai.productionMode, expected);
  }
  EXPECT_EQ(ai.developmentLevel, 2 + 3 + 1 + 1);
  ai.productionMode = -1;
  EXPECT_EQ(ai.ServeRequestQueue(), 0);
  EXPECT_EQ(ai.productionMode, 1);
  // A head that cannot be bought now blocks the queue.
  player->SetMoney(0);
  ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Rifle"), 0});
  EXPECT_EQ(ai.ServeRequestQueue(), 0);
  EXPECT_EQ(ai.requestQueue.GetSize(), 1);
}

TEST_F(AIPurchasesTest, PicksTakeTheFirstCategoryPassThenTheRatingsInOrder) {
  CAIPlayer& ai = AI();
  // Tank and HeavyTank: A 5 each, B 2 and 3; Jeep: A 9 but category 7.
  EXPECT_EQ(ai.PickUnitForMode1(), Id("HeavyTank"));
  EXPECT_EQ(ai.PickUnitForMode2(), Id("HeavyTank"));
  CPlayerTechnology* technology = player->globalPlayer->technology;
  for (i32 i = technology->productionUnits.GetSize() - 1; i >= 0; --i) {
    const i32 record = i32(technology->productionUnits[i]);
    if (record == Id("Tank") || record == Id("HeavyTank")) technology->productionUnits.RemoveAt(i);
  }
  EXPECT_EQ(ai.PickUnitForMode1(), Id("Jeep"));
  EXPECT_EQ(ai.PickUnitForMode3(), Id("Jeep"));
  // A mode-1 request is served with the pick.
  ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Rifle"), 1});
  ai.productionMode = 0;
  EXPECT_EQ(ai.ServeRequestQueue(), 1);
  EXPECT_EQ(ai.orderedRecords[0], Id("Jeep"));
  EXPECT_EQ(ai.developmentLevel, 1) << "the level counts the request's own category";
}

TEST_F(AIPurchasesTest, OrderedCountsByFlagsCountStrikeCodesForEveryMask) {
  CAIPlayer& ai = AI();
  ai.orderedRecords.Add(Id("Tank"));
  ai.requestQueue.Add(CAIRequest{CMapPos{}, 31, 0});
  ai.requestQueue.Add(CAIRequest{CMapPos{}, Id("Rifle"), 0});
  EXPECT_EQ(ai.CountOrderedWithFlags(0xF000), 2);
  EXPECT_EQ(ai.CountOrderedWithFlags(0x000F), 2);
  EXPECT_EQ(ai.CountOrderedWithFlags(0x0100), 1);
  EXPECT_EQ(ai.CountPendingCategories5To9(), 2);
}

}  // namespace
