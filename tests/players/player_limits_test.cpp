// The player's building budgets and type count limits at their bounds.
#include <gtest/gtest.h>

#include "players/player.h"

namespace {

TEST(PlayerLimits, ReservationsRefuseAndAllowAtTheBudgetsBounds) {
  struct Case {
    const char* name;
    u32 enabled;
    i32 limit, count, amount;
    i32 granted, countAfter;
  };
  // A disabled budget grants 70000 against a limit of 50000 and counts nothing. An enabled one
  // with limit 10 and count 8 has room for 2. With count 8 over limit 5 the room would be -3, yet
  // the grant is 0 and the count stays 8.
  const Case cases[] = {
      {"disabled grants anything", 0, 50000, 0, 70000, 70000, 0},
      {"exactly the free room", 1, 10, 8, 2, 2, 10},
      {"one past the free room", 1, 10, 10, 1, 0, 10},
      {"count above the limit", 1, 5, 8, 1, 0, 8},
      {"nothing asked", 1, 10, 10, 0, 0, 10},
  };
  for (const Case& c : cases) {
    for (bool military : {true, false}) {
      CPlayer player;
      // The reference selects the budget, so both kinds run through the same rows, each on a fresh
      // player.
      CPlayerLimit& budget = military ? player.militaryBuildingsLimit : player.civilBuildingsLimit;
      budget = CPlayerLimit{c.enabled, c.limit, c.count};
      const i32 granted = military ? player.ReserveMilitaryBuildings(c.amount)
                                   : player.ReserveCivilBuildings(c.amount);
      EXPECT_EQ(granted, c.granted) << c.name;
      EXPECT_EQ(budget.count, c.countAfter) << c.name;
    }
  }
}

TEST(PlayerLimits, ReleasingCountsOnlyWhileEnabledAndSettersTouchOnlyTheLimit) {
  CPlayer player;
  // Releasing is ignored while the budget is disabled: the count stays 0 instead of falling to -3.
  player.ReleaseMilitaryBuildings(3);
  EXPECT_EQ(player.militaryBuildingsLimit.count, 0);
  player.AddMilitaryBuildings(3);  // adding counts even while disabled
  EXPECT_EQ(player.militaryBuildingsLimit.count, 3);
  player.civilBuildingsLimit.enabled = 1;
  player.ReleaseCivilBuildings(4);
  EXPECT_EQ(player.civilBuildingsLimit.count, -4);  // not clamped

  player.civilUnitsLimit = CPlayerLimit{1, 10, 7};
  // A limit below the current count is accepted; the 7 already counted stay.
  player.SetCivilUnitsLimit(3);
  EXPECT_EQ(player.GetCivilUnitsLimit(), 3);
  EXPECT_EQ(player.civilUnitsLimit.count, 7);
  EXPECT_EQ(player.civilUnitsLimit.enabled, 1u);
}

TEST(PlayerLimits, TypeCountsChangeOnlyTypesWithAnEntry) {
  CPlayer player;
  // Entries are keyed by the upper 16 bits of a record id, so 0x00050007 counts toward 0x00050000.
  CTypeCountLimit& five = player.typeCountLimits.FindOrInsert(0x00050000);
  five.limit = 2, five.count = 2;
  player.typeCountLimits.FindOrInsert(0x00030000).limit = 1;
  player.AddTypeCount(0x00050007);  // any record of the group; past the limit too
  player.AddTypeCount(0x00040000);  // no entry
  // Removing has no floor either: the count goes from 0 to -1.
  player.RemoveTypeCount(0x00030001);
  EXPECT_EQ(player.typeCountLimits.Find(0x00040000), -1);
  EXPECT_EQ(player.typeCountLimits[player.typeCountLimits.Find(0x00050000)].count, 3);
  EXPECT_EQ(player.typeCountLimits[player.typeCountLimits.Find(0x00030000)].count, -1);
  // This is the key record -1 would give; without an entry Find answers -1.
  EXPECT_EQ(player.typeCountLimits.Find(0xFFFF0000), -1);
}

}  // namespace
