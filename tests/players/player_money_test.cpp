// A player's money: the bank and the storage buildings share income and spending in rotation,
// the sums stay within 0..INT32_MAX and every call answers what was actually moved.
#include <gtest/gtest.h>

#include <vector>

#include "player_fixture.h"
#include "players/player.h"

namespace {

using namespace testing_support;

// A player without slot or buildings has only the bank, so money and bankStored must agree after
// each call. From 0x7FFFFF00 there is room for 0xFF up to 0x7FFFFFFF, so only that much of 0x1000
// is stored. A negative amount stores nothing and takes nothing away, down to the smallest i32.
TEST(PlayerMoney, TheBankStaysWithinItsRangeAndAnswersTheAmountStored) {
  struct Case {
    i32 bankStored, amount, wantMoney, wantStored;
  } cases[] = {
      {0, 500, 500, 500},
      {100, -300, 100, 0},
      {0x7FFFFF00, 0x1000, 0x7FFFFFFF, 0xFF},
      {5, -0x7FFFFFFF - 1, 5, 0},
  };
  for (const Case& c : cases) {
    CPlayer player;
    player.bankCapacity = 0x7FFFFFFF;
    player.bankStored = player.money = c.bankStored;
    EXPECT_EQ(player.AddMoney(c.amount, 0), c.wantStored) << c.bankStored << " " << c.amount;
    EXPECT_EQ(player.money, c.wantMoney) << c.bankStored << " " << c.amount;
    EXPECT_EQ(player.bankStored, c.wantMoney) << c.bankStored << " " << c.amount;
  }
}

// Adds storage buildings whose kind, capacity and content live in the fake queries, keyed by
// object, so a test can read back what each store holds.
class PlayerStoresTest : public PlayerTest {
 protected:
  // A storage building of the player with its capacity and content.
  TObject* Store(CPlayer& player, i32 capacity, i32 content, i32 kind = 4) {
    TObject* building = Make(kClassBuilding, &player);
    objects.kinds[building] = kind;
    objects.capacity[building] = capacity;
    objects.stored[building] = content;
    // Registering reads kind, capacity and content, so they must be set before this call. Kind 4
    // counts as a store; a building of kind 2 adds neither money nor capacity.
    player.AddBuildingCount(*building);
    return building;
  }
  // The bank first, then the storage buildings in list order.
  std::vector<i32> Contents(const CPlayer& player, const std::vector<TObject*>& stores) {
    std::vector<i32> contents{player.bankStored};
    for (TObject* store : stores) contents.push_back(objects.stored[store]);
    return contents;
  }
};

// Income is split evenly, and what a full store cannot take goes to those with room. With three
// stores, 300 gives 100 each. An amount of 3 over two stores cannot be even: the building gets 2,
// the bank 1, and nextStorage ends at 0. With bankFirst set, the bank fills its free 60 of 90
// before the building gets the other 30.
TEST_F(PlayerStoresTest, IncomeIsSharedInRotationOverTheStoresWithRoom) {
  struct Case {
    const char* name;
    i32 bankCapacity, bankStored;
    std::vector<std::pair<i32, i32>> stores;  // capacity, content
    i32 amount, bankFirst;
    i32 wantStored;
    std::vector<i32> wantContents;
    i32 wantNext;
  } cases[] = {
      {"the bank alone", 1000, 0, {}, 300, 0, 300, {300}, -1},
      // Shares of 67: 0, 50, 67; the 83 left go to the one store with room.
      {"a second pass", 0, 0, {{50, 0}, {1000, 0}}, 200, 0, 200, {0, 50, 150}, 1},
      {"every store full", 100, 100, {{50, 50}}, 70, 0, 0, {100, 50}, -1},
      {"equal shares", 1000, 0, {{1000, 0}, {1000, 0}}, 300, 0, 300, {100, 100, 100}, -1},
      {"a remainder served first next time", 1000, 0, {{1000, 0}}, 3, 0, 3, {1, 2}, 0},
      {"the bank first", 100, 40, {{1000, 0}}, 90, 1, 90, {100, 30}, 0},
      {"nothing asked", 1000, 0, {{1000, 0}}, 0, 0, 0, {0, 0}, -1},
      {"a negative amount", 1000, 10, {{1000, 10}}, -5, 0, 0, {10, 10}, -1},
  };
  for (const Case& c : cases) {
    CPlayer& player = AddPlayer(1);
    player.bankCapacity = c.bankCapacity;
    player.bankStored = player.money = c.bankStored;
    std::vector<TObject*> stores;
    for (auto [capacity, content] : c.stores) stores.push_back(Store(player, capacity, content));
    const i32 before = player.money;
    EXPECT_EQ(player.AddMoney(c.amount, c.bankFirst), c.wantStored) << c.name;
    EXPECT_EQ(Contents(player, stores), c.wantContents) << c.name;
    // Money grows by what was stored, not by what was offered: with every store full, 70 offered
    // adds 0.
    EXPECT_EQ(player.money, before + c.wantStored) << c.name;
    EXPECT_EQ(player.nextStorage, c.wantNext) << c.name;
    // The slot is removed so that the next row starts with a player without stores. The old
    // buildings stay alive in the fixture, so their addresses, which are the map keys, are not
    // reused.
    delete GetSlot(1);
    SetSlot(1, nullptr);
  }
}

// Spending takes equal parts and stops when nothing is left. Stores of 20, 30 and 10 yield 60 of
// the 100 asked; 90 from three stores of 50 takes 30 each. An empty bank is skipped, so 50 comes
// as 25 from each building.
TEST_F(PlayerStoresTest, SpendingDrawsFromEveryStoreThatHoldsMoney) {
  struct Case {
    const char* name;
    i32 bankStored;
    std::vector<i32> contents;
    i32 amount;
    i32 wantTaken;
    std::vector<i32> wantContents;
  } cases[] = {
      {"less than asked", 20, {30, 10}, 100, 60, {0, 0, 0}},
      {"equal shares", 50, {50, 50}, 90, 90, {20, 20, 20}},
      {"an empty store is passed over", 0, {100, 100}, 50, 50, {0, 75, 75}},
      {"nothing held", 0, {0}, 10, 0, {0, 0}},
      {"a negative amount", 10, {10}, -10, 0, {10, 10}},
  };
  for (const Case& c : cases) {
    CPlayer& player = AddPlayer(1);
    player.bankCapacity = 1000;
    player.bankStored = player.money = c.bankStored;
    std::vector<TObject*> stores;
    for (i32 content : c.contents) stores.push_back(Store(player, 1000, content));
    const i32 before = player.money;
    EXPECT_EQ(player.SpendMoney(c.amount, 0), c.wantTaken) << c.name;
    EXPECT_EQ(Contents(player, stores), c.wantContents) << c.name;
    EXPECT_EQ(player.money, before - c.wantTaken) << c.name;
    delete GetSlot(1);
    SetSlot(1, nullptr);
  }
}

TEST_F(PlayerStoresTest, SettingTheMoneyEmptiesTheStoresAndStoresItAnew) {
  CPlayer& player = AddPlayer(1);
  player.bankCapacity = 300;
  player.bankStored = player.money = 200;
  TObject* store = Store(player, 400, 100);
  EXPECT_EQ(player.money, 300);
  EXPECT_EQ(player.SetMoney(500), 500);
  EXPECT_EQ(player.money, 500);
  // Only the sum is checked, since the split depends on the rotation; the 500 fits into the joint
  // capacity of 700.
  EXPECT_EQ(player.bankStored + objects.stored[store], 500);
  // A negative sum still empties all stores, then stores nothing and answers 0.
  EXPECT_EQ(player.SetMoney(-1), 0);
  EXPECT_EQ(Contents(player, {store}), (std::vector<i32>{0, 0}));
}

TEST_F(PlayerStoresTest, StorageBuildingsBringTheirMoneyAndTakeItAlong) {
  CPlayer& player = AddPlayer(1);
  TObject* first = Store(player, 100, 30);
  TObject* second = Store(player, 200, 50);
  TObject* other = Store(player, 500, 70, 2);
  EXPECT_EQ(player.storageBuildings.GetSize(), 2);
  // 30 + 50 = 80; the 70 in the building of kind 2 is not the player's money.
  EXPECT_EQ(player.money, 80);
  EXPECT_EQ(player.capacityTotal, 300);
  EXPECT_TRUE(player.HasBuildingOfType(first->recordId));

  player.RemoveBuildingCount(*other);
  EXPECT_EQ(player.money, 80);
  // Leaving takes the building's present content along, so 80 - 500 would be -420 without the stop
  // at 0.
  objects.stored[first] = 500;  // more than the player knows of: money stops at 0
  player.RemoveBuildingCount(*first);
  EXPECT_EQ(player.storageBuildings.GetSize(), 1);
  EXPECT_EQ(player.storageBuildings[0].Get(), second);
  EXPECT_EQ(player.money, 0);
  EXPECT_EQ(player.capacityTotal, 200);
}

TEST_F(PlayerStoresTest, AllStoresAreServedAfterAnEarlierOneLeaves) {
  CPlayer& player = AddPlayer(1);
  std::vector<TObject*> stores{Store(player, 1000, 0), Store(player, 1000, 0), Store(player, 1000, 0)};
  // Index 2 is the third store. Once the first leaves, only 0 and 1 remain, and the stale index
  // must not keep a store from its share: 30 still splits into 15 and 15.
  player.nextStorage = 2;
  player.RemoveBuildingCount(*stores[0]);
  stores.erase(stores.begin());
  EXPECT_EQ(player.AddMoney(30, 0), 30);
  EXPECT_EQ(Contents(player, stores), (std::vector<i32>{0, 15, 15}));

  // 7 lies past both stores; restoring resets it to -1, and the whole 30 can be spent afterwards.
  player.nextSpendStorage = 7;
  player.RestoreAfterLoad();
  EXPECT_EQ(player.nextSpendStorage, -1);
  EXPECT_EQ(player.SpendMoney(30, 0), 30);
}

TEST_F(PlayerStoresTest, ARemovedWorldTakesItsStoresMoneyAlong) {
  CPlayer& player = AddPlayer(1);
  player.bankCapacity = 100;
  // Paid in before the building exists, so all 40 land in the bank and remain when the building's
  // 60 leave with the world.
  player.AddMoney(40, 0);
  Store(player, 100, 60);
  EXPECT_EQ(player.money, 100);
  player.ReleaseLinksToWorld(&level);
  EXPECT_EQ(player.storageBuildings.GetSize(), 0);
  EXPECT_EQ(player.money, 40);
  EXPECT_EQ(player.capacityTotal, 0);  // the bank's capacity was set outside the stores' sum
}

}  // namespace
