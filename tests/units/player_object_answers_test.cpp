// What buildings, units and transports answer the players: a store's function, money and
// capacity carry the player's income into the building itself.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Carries one vault through a player's bookkeeping. The constructor registers a building record of
// the money store kind with a capacity of 500, and the test then moves money through CPlayer and
// reads it back from the vault's own storedMoney. The queries answer 0 for a tank, which has
// neither function nor store.
class PlayerObjectAnswersTest : public UnitTest {
 protected:
  PlayerObjectAnswersTest() {
    ParRecord vault = VehicleRecord("Vault", kClassUnit);
    // kValueMaxStore may lie past the end of a vehicle's fields, so the list must reach it before
    // it is written; the new fields hold 0.
    vault.fields.resize(size_t(kValueMaxStore) + 1, Num(0));
    vault.fields[kValueClassId] = Num(kClassBuilding);
    vault.fields[kValueBuildingKind] = Num(kBuildingMoneyStore);
    vault.fields[kValueMaxStore] = Num(500);
    LoadUnitRecords({vault});
    classes.Add<CBuilding>(kClassBuilding);
  }
  // playerObjectQueries is shared state that outlives the fixture, so nothing installed may remain
  // for the next test.
  ~PlayerObjectAnswersTest() override { playerObjectQueries.Install(nullptr); }
};

TEST_F(PlayerObjectAnswersTest, AStorageBuildingHoldsThePlayersIncome) {
  CBuilding* vault = AsBuilding(CreateObjectFromRecord(GetRecordIdByName("Vault"), &red, 1));
  ASSERT_NE(vault, nullptr);
  CUnit* tank = Make("Tank", &red);
  EXPECT_EQ(playerObjectQueries->GetFunctionKind(*vault), kBuildingMoneyStore);
  EXPECT_EQ(playerObjectQueries->GetFunctionKind(*tank), 0);
  EXPECT_EQ(playerObjectQueries->GetStorageCapacity(*vault), 500);
  EXPECT_EQ(playerObjectQueries->GetStorageCapacity(*tank), 0);
  vault->active = 1;
  EXPECT_EQ(playerObjectQueries->IsOperational(*vault), 1);
  EXPECT_EQ(playerObjectQueries->IsOperational(*tank), 0);

  vault->storedMoney = 120;
  CPlayer player;
  // Counting the vault takes over the 120 already in it as well as its capacity.
  player.AddBuildingCount(*vault);
  EXPECT_EQ(player.money, 120);
  EXPECT_EQ(player.capacityTotal, 500);
  // Only the free room is accepted: 500 - 120 = 380 of the 1000. Spending 450 of the full 500 then
  // leaves 50.
  EXPECT_EQ(player.AddMoney(1000, 0), 380);
  EXPECT_EQ(vault->storedMoney, 500);
  EXPECT_EQ(player.SpendMoney(450, 0), 450);
  EXPECT_EQ(vault->storedMoney, 50);
  playerObjectQueries->SetStoredMoney(*vault, -5);
  EXPECT_EQ(vault->storedMoney, 0);
  player.RemoveBuildingCount(*vault);
  EXPECT_EQ(player.storageBuildings.GetSize(), 0);
  EXPECT_EQ(player.capacityTotal, 0);
  vault->Uninitialize();
  vault->Release();
}

}  // namespace
