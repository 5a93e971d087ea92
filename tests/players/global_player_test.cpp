// CGlobalPlayer: the default relations of a new slot and the refused player bits.
#include "players/global_player.h"

#include <gtest/gtest.h>

#include "players/player.h"
#include "players/player_slots.h"

namespace {

TEST(GlobalPlayer, NewSlotsHoldEveryOtherPlayerInExactlyOneRelation) {
  for (i32 number = 0; number < kPlayerSlotCount; ++number) {
    CGlobalPlayer player;
    ASSERT_EQ(player.Init(u16(1u << number), number, 0, kPlayerHuman, 0, u"x"), 1);
    const u16 bit = u16(1u << number);
    EXPECT_EQ(player.friendMask, bit);
    EXPECT_EQ(player.allyMask | player.neutralMask | player.enemyMask, u16(~bit));
    EXPECT_EQ(player.neutralMask & player.enemyMask, 0);
    if (number == kNeutralPlayer)
      EXPECT_EQ(player.enemyMask, 0);
    else
      EXPECT_EQ(player.neutralMask, 1u << kNeutralPlayer);
    EXPECT_EQ(player.GetNumber(), number);
  }
}

TEST(GlobalPlayer, InitRefusesBitsThatAreNotOnePlayer) {
  for (u16 bit : {u16(0), u16(3), u16(0x8001)}) {
    CGlobalPlayer player;
    EXPECT_EQ(player.Init(bit, 0, 0, kPlayerHuman, 0, u""), 0) << bit;
    EXPECT_EQ(player.playerBit, 0);
  }
}

TEST(GlobalPlayer, WorldPlayerOfTheCurrentWorld) {
  CGlobalPlayer player;
  player.Init(1, 0, 0, kPlayerHuman, 0, u"");
  CLevel* fakeWorld = reinterpret_cast<CLevel*>(&player);  // only compared, never used
  worlds[2] = fakeWorld;
  player.worldPlayers[2] = new CPlayer;
  currentWorld = fakeWorld;
  EXPECT_EQ(player.GetWorldPlayer(-1), player.worldPlayers[2]);
  EXPECT_EQ(player.GetWorldPlayer(1), nullptr);
  EXPECT_EQ(player.GetWorldPlayer(4), nullptr);
  worlds[2] = nullptr;
  currentWorld = nullptr;
}

}  // namespace
