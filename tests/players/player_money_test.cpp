// A player's money stays within 0..INT32_MAX and answers what was actually stored.
#include <gtest/gtest.h>

#include "players/player.h"

namespace {

TEST(PlayerMoney, StaysWithinItsRangeAndAnswersTheAmountStored) {
  struct Case {
    i32 money, amount, wantMoney, wantStored;
  } cases[] = {
      {0, 500, 500, 500},
      {100, -300, 0, -100},
      {0x7FFFFF00, 0x1000, 0x7FFFFFFF, 0xFF},
      {5, -0x7FFFFFFF - 1, 0, -5},
  };
  for (const Case& c : cases) {
    CPlayer player;
    player.money = c.money;
    EXPECT_EQ(player.AddMoney(c.amount, 0), c.wantStored) << c.money << " " << c.amount;
    EXPECT_EQ(player.money, c.wantMoney) << c.money << " " << c.amount;
  }
}

}  // namespace
