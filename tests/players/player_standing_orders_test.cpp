// Standing orders: sets per object type that keep their pairs in the order first set, the
// per-record cache of what the unit scripts offer, and order 295.
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

class StandingOrderTest : public EconomyTest {
 protected:
  // The pairs of the record's type, in order.
  std::vector<std::pair<u32, u32>> Pairs(const char* record) const {
    // Sets are looked up by type key, not record id, so two records of a type give the same pairs.
    // A negative index means the type has no set.
    const i32 set = player.GetStandingOrders().Find(TypeKeyOf(Id(record)));
    std::vector<std::pair<u32, u32>> pairs;
    if (set < 0) return pairs;
    const CStandingOrderArray& orders = player.GetStandingOrders()[set].orders;
    for (i32 n = 0; n < orders.GetSize(); ++n) pairs.emplace_back(orders[n].commandId, orders[n].value);
    return pairs;
  }
  // The command travels in the order's parameter and the new value in its value; value 0 takes the
  // pair out of the set.
  void Order295(const char* record, u32 command, u8 value) {
    COrder order = Order(kOrderStandingOrder, record, value);
    order.parameter = command;
    Execute(order);
  }
};

TEST_F(StandingOrderTest, PairsKeepTheirOrderAndAnEmptySetGoes) {
  offers.offers["Tank"] = 3;
  Order295("Tank", 13, 1);
  Order295("Tank", 54, 1);
  // Setting 13 again changes its value in place; appending it would put it behind 54.
  Order295("Tank", 13, 3);
  EXPECT_EQ(Pairs("Tank"), (std::vector<std::pair<u32, u32>>{{13, 3}, {54, 1}}));
  Order295("Tank", 13, 0);
  EXPECT_EQ(Pairs("Tank"), (std::vector<std::pair<u32, u32>>{{54, 1}}));
  // The last pair takes the whole set with it, so no empty set stays listed for the type.
  Order295("Tank", 54, 0);
  EXPECT_EQ(player.GetStandingOrders().GetSize(), 0);
  Order295("Tank", 54, 0);
  EXPECT_EQ(player.GetStandingOrders().GetSize(), 0) << "switching off what is not set";
}

TEST_F(StandingOrderTest, OnlyCommandsTheRecordsScriptOffersAreTakenAndTheAnswerIsKept) {
  offers.offers["Tank"] = 1;  // 13 only
  struct Case {
    u32 command;
    bool taken;
  } cases[] = {{54, false}, {13, true}, {7, false}, {54, false}};
  // 54 is asked twice, and a refusal has to be remembered like an acceptance: the four questions
  // and the SetStandingOrder call below reach the script once.
  for (const Case& c : cases)
    EXPECT_EQ(player.CommandTakesStandingOrder(Id("Tank"), c.command), c.taken) << c.command;
  EXPECT_EQ(player.SetStandingOrder(Id("Tank"), 54, 1), 0);
  EXPECT_EQ(offers.asked["Tank"], 1) << "the script is asked once per record";
  EXPECT_EQ(player.SetStandingOrder(-1, 13, 1), 0);
}

TEST_F(StandingOrderTest, TheRecordsOfOneTypeShareItsSet) {
  offers.offers["Tank"] = 3;
  offers.offers["Tank2"] = 0;
  EXPECT_EQ(player.SetStandingOrder(Id("Tank"), 13, 1), 1);
  EXPECT_EQ(player.SetStandingOrder(Id("Tank2"), 54, 1), 0) << "its own script offers none";
  TMade second(kClassUnit, &player);
  second.recordId = Id("Tank2");
  // Offers are checked per record when an order is set, but applying goes by type: Tank2 starts
  // 13, set through Tank, though its own script offers nothing.
  player.ApplyStandingOrders(second);
  EXPECT_EQ(EconomyLog(), std::vector<std::string>{"Tank2 begin 13 1"});
  // The cache has an entry for each of the two records, even though they share one set.
  EXPECT_EQ(player.standingOrderCommands.GetSize(), 2);
}

}  // namespace
