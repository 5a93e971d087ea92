// Money sources pay their amount every interval until their total is produced, counting what
// the player could store.
#include <gtest/gtest.h>

#include "building_fixture.h"
#include "players/statistics_values.h"

namespace {

using namespace testing_support;

// Calls a money source's work step 30 times per case and checks how much it counted, on which tick
// it last paid and what the statistics recorded. The purse is kept just short of the largest i32,
// so the room left in it decides how much of a payment can be stored.
class MoneySourceTest : public BuildingTest {
 protected:
  static ParRecord Mint(const char* name, u32 total) {
    ParRecord record = BuildingRecord(name, kBuildingMoneySource);
    record.fields[kValueMoneyTotal] = Num(total);
    record.fields[kValueMoneyInterval] = Num(3);
    record.fields[kValueMoneyAmount] = Num(50);
    return record;
  }
  MoneySourceTest() { LoadBuildings({Mint("Endless", 0xFFFFFFFF), Mint("Capped", 120)}); }
};

TEST_F(MoneySourceTest, PaysEachIntervalUntilItsTotalCountingWhatThePlayerStored) {
  struct Case {
    const char* record;
    i32 roomInPurse;
    i32 produced;
  };
  // The endless source pays 10 times 50. The capped one passes 120 only with its third payment, so
  // it ends at 150 on tick 9. With room for 30 it counts 30 a time and reaches 120 on tick 12.
  for (const Case& c : {Case{"Endless", 1 << 20, 500}, Case{"Capped", 1 << 20, 150},
                        Case{"Capped", 30, 120}}) {
    CBuilding* mint = Make(c.record, &player);
    player.bankCapacity = 0x7FFFFFFF;
    player.money = player.bankStored = 0x7FFFFFFF - c.roomInPurse;
    // The player is shared by the cases, so the totals start over.
    player.statistics = {};
    i32 lastPayment = 0;
    for (i32 tick = 1; tick <= 30; ++tick) {
      const i32 before = mint->moneyProduced;
      mint->WorkMoneySource();
      if (mint->moneyProduced != before) lastPayment = tick;
      // Each payment the player could store only part of frees the purse for the next.
      if (c.roomInPurse < 50) player.money = player.bankStored = 0x7FFFFFFF - c.roomInPurse;
    }
    EXPECT_EQ(mint->moneyProduced, c.produced) << c.record << " " << c.roomInPurse;
    EXPECT_EQ(i32(GetStatisticValue(player.statistics, 0, 0)), c.produced) << c.record;
    EXPECT_EQ(i32(GetStatisticValue(player.statistics, 1, 0)), c.produced) << c.record;
    EXPECT_EQ(lastPayment, c.produced == 500 ? 30 : c.produced == 150 ? 9 : 12) << c.record;
  }
}

}  // namespace
