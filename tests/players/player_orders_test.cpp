// The player-level orders with object lists and money: what a gift needs of the giver, the
// receiver and each object, marks cleared only on the player's own objects, and unit scripts.
#include <gtest/gtest.h>

#include "players/player_fixture.h"
#include "players/player_orders.h"
#include "players/statistics_values.h"

namespace {

using namespace testing_support;

// A money store in miniature: balances sit in an array indexed by IFF number, and each answer can
// be set by a test. It checks no balance itself, so the clipping of a gift has to come from the
// player's own code.
struct MoneyOperations : IPlayerOperations {
  i32 AllowsGiving(const CGlobalPlayer&, i32) override { return allow; }
  i32 GetMoney(const CPlayer& player) override { return money[player.GetIffNumber()]; }
  i32 SpendMoney(CPlayer& player, i32 amount) override {
    // No lower bound here, so a gift of 250 out of 100 that was not clipped first would show up as
    // -150.
    money[player.GetIffNumber()] -= amount;
    return amount;
  }
  // Storage that takes at most storeLimit.
  i32 StoreMoney(CPlayer& player, i32 amount) override {
    // This minimum caps only from above. An amount of -5 would pass through as -5 and take money
    // from the receiver, so the order must stop negative gifts before they get here.
    const i32 stored = amount < storeLimit ? amount : storeLimit;
    money[player.GetIffNumber()] += stored;
    return stored;
  }
  // Refuses exactly one unit, picked by address; while full is null, every unit has room.
  i32 HasRoomForUnit(CPlayer&, CGeneric& unit) override { return &unit != full; }
  i32 allow = 1;
  i32 storeLimit = 1000;
  i32 money[16] = {};
  CGeneric* full = nullptr;
};

class PlayerOrdersTest : public PlayerTest {
 protected:
  // The alliance is made up front because gifts stop at the ally mask. Tests that need a refusal
  // add player 3, who stays unallied.
  PlayerOrdersTest() {
    giver = &AddPlayer(1);
    receiver = &AddPlayer(2);
    MakeAllies(*giver, *receiver);
  }
  // Byte 0 of firstPoint names the other player, as the receiver of a gift or as the mark to
  // clear, and parameter carries the amount of money.
  static CRefPtr<COrder> Order(u16 id, u8 b0, u32 parameter = 0) {
    CRefPtr<COrder> order;
    order.Attach(new COrder(id));
    order->firstPoint[0] = b0;
    order->parameter = parameter;
    return order;
  }

  MoneyOperations operations;
  // Declared after operations, so it is destroyed first and the service slot never outlives the
  // object it refers to.
  ScopedService<IPlayerOperations> operationsSlot{playerOperations, operations};
  CPlayer* giver = nullptr;
  CPlayer* receiver = nullptr;
};

// Each of the four refused objects breaks one condition, while the first unit meets them all, so a
// failure points to a single check.
TEST_F(PlayerOrdersTest, GivingUnitsHandsOverOnlyTheGiversLivePlacedUnitsWithRoom) {
  TObject* given = Make(kClassUnit, giver);
  TObject* notPlaced = Make(kClassUnit, giver);
  notPlaced->flags &= ~4u;
  TObject* building = Make(kClassBuilding, giver);
  TObject* foreign = Make(kClassUnit, receiver);
  TObject* noRoom = Make(kClassUnit, giver);
  operations.full = noRoom;
  CObjectRefArray list;
  for (CGeneric* object : {static_cast<CGeneric*>(given), static_cast<CGeneric*>(notPlaced),
                           static_cast<CGeneric*>(building), static_cast<CGeneric*>(foreign),
                           static_cast<CGeneric*>(noRoom)})
    list.Add(CObjectRef<>(object));

  // The order returns 1 although four of the five objects stay behind; the result does not tell
  // how many were handed over.
  EXPECT_EQ(giver->ExecuteListOrder(Order(285, 2).Get(), list), 1);
  EXPECT_EQ(given->changes, std::vector<i32>{1});
  EXPECT_EQ(given->player, receiver);
  for (TObject* kept : {notPlaced, building, foreign, noRoom}) EXPECT_TRUE(kept->changes.empty());

  // No gift to a player outside the ally mask, nor when the slot forbids it.
  TObject* again = Make(kClassUnit, giver);
  CObjectRefArray one;
  one.Add(CObjectRef<>(again));
  // Two separate refusals: player 3 is no ally while the slot still allows giving, then player 2
  // is an ally while the slot forbids it.
  AddPlayer(3);
  giver->GiveUnitsToPlayer(3, one);
  operations.allow = 0;
  giver->GiveUnitsToPlayer(2, one);
  EXPECT_TRUE(again->changes.empty());
}

TEST_F(PlayerOrdersTest, GivingMoneyOffersAtMostWhatTheGiverHasAndCountsWhatWasStored) {
  struct Case {
    i32 money, amount, storeLimit, given;
  };
  // In the first case 250 is cut to the 100 in hand. In the second 40 is offered but only 30 fits,
  // and the giver must lose 30, not 40.
  for (const Case& c : {Case{100, 250, 1000, 100}, Case{100, 40, 30, 30}, Case{0, 40, 1000, 0},
                        Case{100, -5, 1000, 0}}) {
    // The counters add up over gifts, so both records start afresh for each case to make the
    // expected value the gift alone.
    giver->statistics = CPlayerRecord();
    receiver->statistics = CPlayerRecord();
    operations.money[1] = c.money;
    operations.money[2] = 0;
    operations.storeLimit = c.storeLimit;
    // The amount travels unsigned: -5 becomes 0xFFFFFFFB and has to be read back as signed to be
    // refused.
    EXPECT_EQ(giver->ExecuteOrder(Order(286, 2, u32(c.amount)).Get()), 1);
    EXPECT_EQ(operations.money[1], c.money - c.given) << c.amount;
    EXPECT_EQ(operations.money[2], c.given) << c.amount;
    for (i32 number : {0, 2})
      EXPECT_EQ(GetStatisticValue(receiver->statistics, number, 0), u32(c.given)) << number;
    for (i32 number : {13, 6})
      EXPECT_EQ(GetStatisticValue(giver->statistics, number, 0), u32(c.given)) << number;
  }
  // Only to an ally.
  AddPlayer(3);
  operations.money[1] = 100;
  giver->GiveMoneyToPlayer(3, 50);
  EXPECT_EQ(operations.money[1], 100);
}

// One object passes both conditions, one carries another mark, and one carries the right mark but
// belongs to the receiver.
TEST_F(PlayerOrdersTest, ReturningMarksClearsTheNamedMarkOnTheGiversOwnObjectsOnly) {
  TObject* marked = Make(kClassUnit, giver);
  TObject* otherMark = Make(kClassUnit, giver);
  TObject* foreign = Make(kClassUnit, receiver);
  marked->capturedFrom = 2;
  otherMark->capturedFrom = 3;
  foreign->capturedFrom = 2;
  CObjectRefArray list;
  for (CGeneric* object : {static_cast<CGeneric*>(marked), static_cast<CGeneric*>(otherMark),
                           static_cast<CGeneric*>(foreign)})
    list.Add(CObjectRef<>(object));
  giver->ExecuteListOrder(Order(282, 2).Get(), list);
  EXPECT_EQ(marked->capturedFrom, -1);
  EXPECT_EQ(otherMark->capturedFrom, 3);
  EXPECT_EQ(foreign->capturedFrom, 2);
  // The recorded list shows that the clearing call was made for this object alone, which the marks
  // by themselves would not prove.
  EXPECT_EQ(objects.cleared, std::vector<CGeneric*>{marked});
}

TEST_F(PlayerOrdersTest, AnAllZeroOrUnknownScriptIdChangesNoScript) {
  TObject* unit = Make(kClassUnit, giver);
  CObjectRefArray list;
  list.Add(CObjectRef<>(unit));
  giver->ExecuteListOrder(Order(287, 0).Get(), list);
  // The first order never sets its values, and the second carries an id that matches no script.
  // Both must leave the unit's script alone.
  CRefPtr<COrder> unknown = Order(287, 0);
  const u32 values[4] = {1, 2, 3, 4};
  unknown->SetPlayerValues(values);
  giver->ExecuteListOrder(unknown.Get(), list);
  EXPECT_TRUE(objects.scripted.empty());
}

}  // namespace
