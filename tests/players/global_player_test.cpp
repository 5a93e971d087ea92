// CGlobalPlayer: the relations of a new slot, its world players, and the values it keeps.
#include "players/global_player.h"

#include <gtest/gtest.h>

#include "players/player.h"
#include "players/player_slots.h"
#include "players_fixture.h"

namespace {

using players_testing::PlayersTest;

// Checks what a player slot holds from its creation on: its relation masks, its players in the
// single worlds, alert positions, script values and transport permissions. The first three tests
// build a bare slot and call Init themselves, while the later ones take slots and worlds from the
// shared fixture. Relations are bit masks with one bit per slot, and worlds and currentWorld are
// globals that a slot consults to find its player.
TEST(GlobalPlayer, NewSlotsHoldEveryOtherPlayerInExactlyOneRelation) {
  for (i32 number = 0; number < kPlayerSlotCount; ++number) {
    CGlobalPlayer player;
    ASSERT_EQ(player.Init(u16(1u << number), number, 0, kPlayerHuman, 0, u"x"), 1);
    const u16 bit = u16(1u << number);
    EXPECT_EQ(player.friendMask, bit);
    // Together the three masks cover all the slots but the player's own. For slot 0 the neutral
    // mask 0x4000 and the enemy mask 0xBFFE add up to 0xFFFE.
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
  // No bit, two low bits, and the highest bit with the lowest. Init returns 0 for each and leaves
  // playerBit at its default of 1.
  for (u16 bit : {u16(0), u16(3), u16(0x8001)}) {
    CGlobalPlayer player;
    EXPECT_EQ(player.Init(bit, 0, 0, kPlayerHuman, 0, u""), 0) << bit;
    EXPECT_EQ(player.playerBit, 1);
  }
}

TEST(GlobalPlayer, WorldPlayerOfTheCurrentWorld) {
  CGlobalPlayer player;
  player.Init(1, 0, 0, kPlayerHuman, 0, u"");
  CLevel* fakeWorld = reinterpret_cast<CLevel*>(&player);  // only compared, never used
  worlds[2] = fakeWorld;
  player.worldPlayers[2] = new CPlayer;
  currentWorld = fakeWorld;
  // An index of -1 stands for the current world, which is found by comparing currentWorld with the
  // entries of worlds, here entry 2.
  EXPECT_EQ(player.GetWorldPlayer(-1), player.worldPlayers[2]);
  EXPECT_EQ(player.GetWorldPlayer(1), nullptr);
  EXPECT_EQ(player.GetWorldPlayer(4), nullptr);
  // Both globals point at the local player and would dangle in later tests if they were not reset.
  worlds[2] = nullptr;
  currentWorld = nullptr;
}

TEST_F(PlayersTest, SlotsGetTheirMasksAndTheirWorldPlayersTheSpyCommandsDisabled) {
  AddWorld(0, 0, 0, 64, 64);
  struct Case {
    i32 number;
    u16 neutral, enemies;
  };
  // Slot 3 has bit 0x8, so its enemies are 0xFFFF without 0x8 and 0x4000, which is 0xBFF7. Slot 14
  // is neutral towards the rest and has no enemies.
  const Case cases[] = {{0, 0x4000, 0xBFFE}, {1, 0x4000, 0xBFFD}, {2, 0x4000, 0xBFFB},
                        {3, 0x4000, 0xBFF7}, {14, 0xBFFF, 0}};
  for (const Case& c : cases) {
    CGlobalPlayer* slot = AddSlot(c.number);
    EXPECT_EQ(slot->neutralMask, c.neutral) << c.number;
    EXPECT_EQ(slot->enemyMask, c.enemies) << c.number;
    EXPECT_EQ(slot->notFriendMask, u16(~slot->playerBit)) << c.number;
    CPlayer* player = slot->GetWorldPlayer(0);
    ASSERT_NE(player, nullptr) << c.number;
    EXPECT_EQ(player->playerNumber, c.number);
    EXPECT_EQ(player->GetEnemyMask(), c.enemies);
    ASSERT_EQ(player->disabledCommands.GetSize(), 16) << c.number;
    // Sixteen consecutive command ids, 264 to 279, in ascending order.
    for (i32 i = 0; i < 16; ++i) EXPECT_EQ(player->disabledCommands[i], 264u + u32(i));
    player->Init(slot);  // inserting again adds nothing
    EXPECT_EQ(player->disabledCommands.GetSize(), 16);
    ASSERT_NE(player->GetAIPlayer(), nullptr);
    const bool neutralSlot = c.number == kNeutralPlayer;
    EXPECT_EQ(player->statisticsEnabled, neutralSlot ? 0u : 1u) << c.number;
    EXPECT_EQ(player->GetAIPlayer()->IsEnabled(), !neutralSlot) << c.number;
  }
}

TEST_F(PlayersTest, AlertPositionsSkipARepeatAndOverwriteTheOldest) {
  CGlobalPlayer* slot = AddSlot(0);
  const CMapPos a{1, 1, 0}, b{2, 2, 0}, c{3, 3, 0}, d{4, 4, 0};
  EXPECT_EQ(slot->RecordAlertPosition(a), 0);
  EXPECT_EQ(slot->RecordAlertPosition(a), 1);  // unchanged: answers the index
  EXPECT_EQ(slot->RecordAlertPosition(b), 0);
  EXPECT_EQ(slot->RecordAlertPosition(c), 1);
  EXPECT_EQ(slot->RecordAlertPosition(d), 0);
  // The fourth distinct position replaces an older one, and its countdown starts at the full 600.
  EXPECT_EQ(slot->alertPositions[0], d);
  EXPECT_EQ(slot->alertCountdowns[0], 600);
  // The countdown drops by one per tick. When it runs out, the entry goes back to the empty
  // position on kNoAlertLayer.
  for (i32 t = 0; t < 600; ++t) slot->Tick(0);
  EXPECT_EQ(slot->alertPositions[0], (CMapPos{0, 0, kNoAlertLayer}));
}

TEST_F(PlayersTest, ScriptValuesAndTransportPermissionsCheckTheirIndices) {
  CGlobalPlayer* slot = AddSlot(0);
  slot->SetScriptData(5, 7);
  // Writing index 5 grows the array to 6 and leaves the gap at zero. Reading past the end gives 0
  // as well.
  EXPECT_EQ(slot->scriptData.GetSize(), 6);
  EXPECT_EQ(slot->GetScriptData(4), 0);
  EXPECT_EQ(slot->GetScriptData(5), 7);
  EXPECT_EQ(slot->GetScriptData(6), 0);
  slot->SetScriptData(-1, 3);
  // A huge index must be refused, not grown to, so the size stays 6.
  slot->SetScriptData(1 << 30, 3);
  EXPECT_EQ(slot->scriptData.GetSize(), 6);

  AddWorld(0, 0, 0, 64, 64);
  slot->SetTransportPermission(0, 1, 1);
  EXPECT_EQ(slot->IsTransportAllowed(0, 1), 0);  // world 1 does not exist
  EXPECT_EQ(slot->IsTransportAllowed(0, 0), 1);
  slot->SetTransportPermission(0, 0, 0);
  // Indices outside the table are ignored on writing and answer 0 on reading.
  slot->SetTransportPermission(4, 0, 0);
  slot->SetTransportPermission(0, -1, 0);
  EXPECT_EQ(slot->IsTransportAllowed(0, 0), 0);
  EXPECT_EQ(slot->IsTransportAllowed(-1, 0), 0);
}

}  // namespace
