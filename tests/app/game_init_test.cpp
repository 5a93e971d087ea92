// Game start-up and shutdown: the order of the subsystem calls, the emptied session, what
// shutdown releases of what start-up set up; and the removal side of the world and player
// tables that the tear-down uses.
#include "app/game_init.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/world_tables.h"
#include "support/call_log.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "hud/minimap.h"
#include "objects/object_ids.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/script_runtime.h"
#include "terrain/terrain_resources.h"

namespace {

using Log = std::vector<std::string>;

// Puts a player straight into the global table, which owns it from then on. The player's bit is 1
// shifted by its number, so number 4 gets 0x10. Only human players enter presentPlayersMask; a
// computer player fills its slot and leaves the mask alone.
CGlobalPlayer* AddPlayer(i32 number, u32 kind) {
  auto* player = new CGlobalPlayer;
  player->Init(u16(1u << number), number, 0, kind, 0, u"");
  globalPlayers[number] = player;
  u16& presentPlayersMask = GameSession().presentPlayersMask;
  if (kind == kPlayerHuman) presentPlayersMask = u16(presentPlayersMask | player->playerBit);
  return player;
}

// The slot has to be free, since a level already in it would be overwritten without being deleted.
// currentWorld is left as it was, so a test that needs a current world sets it itself.
CLevel* AddLevel(i32 index) {
  worlds[index] = new CLevel;
  return worlds[index];
}

// Gives the player a part in world index.
void AddPart(CGlobalPlayer* player, i32 index) {
  // AddLevel must have filled this index first, or the part would point at a null world. The part
  // is linked from both sides and worldPartCount is raised by hand, because the count has to match
  // the filled entries of worldPlayers when a world is removed.
  auto* part = new CPlayer;
  part->globalPlayer = player;
  part->world = worlds[index];
  player->worldPlayers[index] = part;
  ++player->worldPartCount;
}

// The worlds, players and session are globals shared by all tests, so the game is torn down both
// before and after each one. The mode is set first, which makes the tear-down start from the same
// mode whatever the test left behind. Logging is switched on only after the first tear-down,
// keeping those calls out of the log that a test compares.
class GameInitTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  void SetUp() override {
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
    calllog::Enable(true);
  }
  void TearDown() override {
    calllog::Enable(false);
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
  }
};

TEST(PreInitGameTables, SizesTheGlobalTables) {
  // Both tables are cleared first so that the bucket counts checked below come from
  // PreInitGameTables and not from a table built earlier in the process.
  ClearTranslationTable();
  ClearObjectIdTable();
  PreInitGameTables();
  Translate("SomeKey");  // the table is built with its first text
  ASSERT_TRUE(GetTranslationTableShape().exists);
  EXPECT_EQ(GetTranslationTableShape().bucketCount, 1511u);
  EXPECT_EQ(ObjectIdTableBucketCount(), 503u);
  ClearTranslationTable();
}

TEST_F(GameInitTest, InitCallsTheSubsystemsInOrderAndEmptiesTheSession) {
  // The session is given values that differ from the expected ones, so a field that GameInit
  // failed to reset would show. A mask of 3 stands for players 0 and 1.
  GameSession().tickCounter = 77;
  GameSession().gameMode = kGameModeCampaign;
  GameSession().presentPlayersMask = 3;
  GameInit();

  // The whole log is compared, so an additional, missing or moved call fails the test as well.
  const Log expected = {
      "InitWaterRenderDefaults", "LoadParameters", "InitUnitBudgets",
      "RegisterScriptNatives",      "BuildDefaultCommandTable", "LoadKeyNames",   "LoadTerrainResources"};
  EXPECT_EQ(calllog::Take(), expected);
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeStartup);
  EXPECT_EQ(GameSession().tickCounter, 0u);
  EXPECT_EQ(GameSession().presentPlayersMask, 0);
  EXPECT_EQ(currentWorld, nullptr);
  EXPECT_EQ(GameSession().localGameInterface, nullptr);
  for (CLevel* world : worlds) EXPECT_EQ(world, nullptr);
  for (CGlobalPlayer* player : globalPlayers) EXPECT_EQ(player, nullptr);
  EXPECT_TRUE(AreWaterRenderDefaultsSet());
  EXPECT_TRUE(AreNativesRegistered());
  EXPECT_TRUE(AreTerrainResourcesLoaded());
  GameShutdown();
}

TEST_F(GameInitTest, ShutdownTearsTheGameDownThenReleasesInReverse) {
  GameInit();
  GameSession().gameMode = kGameModeSinglePlayer;
  CGlobalPlayer* player = AddPlayer(4, kPlayerHuman);
  AddLevel(0);
  AddPart(player, 0);
  GameSession().localGameInterface = new CGameInterface;
  // Drops the entries logged by GameInit, so that the first entry checked below belongs to the
  // shutdown.
  calllog::Take();

  GameShutdown();

  const Log log = calllog::Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "TearDownGame");
  const Log releases = {"ReleaseTerrainRenderData", "ResetCampaignData", "ResetCampaignRequests",
                        "ReleaseScriptTypes", "ReleaseTerrainResources"};
  // Taking five entries back from the end is only valid if the log holds that many, so the size is
  // asserted before the tail is compared.
  ASSERT_GE(log.size(), releases.size());
  EXPECT_EQ(Log(log.end() - releases.size(), log.end()), releases);
  // What start-up set up is released by the tear-down or the releases after it.
  for (const char* call : {"EndCampaign", "LoadParameters"})
    EXPECT_NE(std::find(log.begin(), log.end(), call), log.end()) << call;
  EXPECT_FALSE(AreTerrainResourcesLoaded());
  for (CLevel* world : worlds) EXPECT_EQ(world, nullptr);
  for (CGlobalPlayer* slot : globalPlayers) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(GameSession().localGameInterface, nullptr);
  EXPECT_EQ(GameSession().presentPlayersMask, 0);
  EXPECT_EQ(currentWorld, nullptr);
}

// Slots 0, 1 and 3 are filled and the world in slot 1 is current. Removing the one in slot 0
// leaves the current world alone; removing the current one passes the role to slot 3, the only
// world left.
TEST_F(GameInitTest, RemovingTheCurrentWorldMakesTheLastRemainingOneCurrent) {
  CLevel* first = AddLevel(0);
  CLevel* second = AddLevel(1);
  CLevel* third = AddLevel(3);
  currentWorld = second;
  EXPECT_EQ(RemoveWorld(first, 1), 1);
  EXPECT_EQ(currentWorld, second);
  EXPECT_EQ(RemoveWorld(second, 1), 1);
  EXPECT_EQ(currentWorld, third);
  // This world has already left its slot, so nothing matches and the result is 0.
  EXPECT_EQ(RemoveWorld(second, 1), 0);
  AddLevel(2);
  // Null stands for every world: the ones in slots 2 and 3 both go, and with none left
  // currentWorld becomes null.
  EXPECT_EQ(RemoveWorld(nullptr, 1), 1);
  EXPECT_EQ(currentWorld, nullptr);
  for (CLevel* world : worlds) EXPECT_EQ(world, nullptr);
}

TEST_F(GameInitTest, APlayerWhoseLastWorldGoesIsDestroyedExceptTheNeutralOne) {
  CGlobalPlayer* inBoth = AddPlayer(1, kPlayerHuman);
  CGlobalPlayer* inOne = AddPlayer(2, kPlayerHuman);
  CGlobalPlayer* neutral = AddPlayer(kNeutralPlayer, kPlayerComputer);
  // This player never had a part in a world. It survives because a player is destroyed on losing
  // its last part, not merely for having none.
  CGlobalPlayer* partless = AddPlayer(5, kPlayerComputer);
  CLevel* a = AddLevel(0);
  AddLevel(1);
  AddPart(inBoth, 0);
  AddPart(inBoth, 1);
  AddPart(inOne, 0);
  AddPart(neutral, 0);

  RemoveWorld(a, 1);

  EXPECT_EQ(globalPlayers[1], inBoth);
  EXPECT_EQ(inBoth->worldPlayers[0], nullptr);
  // Two parts less the one in world 0 leaves 1, so this player stays in the table.
  EXPECT_EQ(inBoth->worldPartCount, 1);
  EXPECT_EQ(globalPlayers[2], nullptr);
  EXPECT_EQ(globalPlayers[kNeutralPlayer], neutral);
  EXPECT_EQ(globalPlayers[5], partless);
  // Players 1 and 2 set the mask to 2 | 4 = 6, and destroying player 2 clears its bit, leaving 2.
  // The neutral and the partless player are computer players and never had a bit in it.
  EXPECT_EQ(GameSession().presentPlayersMask, 1u << 1);
}

TEST_F(GameInitTest, DestroyingAPlayerNotInItsSlotIsRefused) {
  CGlobalPlayer* stored = AddPlayer(6, kPlayerHuman);
  // It has the same number and bit as the stored player but is another object, so the refusal must
  // come from comparing the pointer with the slot. It also lives on the stack and must not be
  // deleted.
  CGlobalPlayer stray;
  stray.Init(u16(1u << 6), 6, 0, kPlayerHuman, 0, u"");
  EXPECT_EQ(DestroyGlobalPlayer(&stray), 0);
  EXPECT_EQ(globalPlayers[6], stored);
  EXPECT_EQ(DestroyGlobalPlayer(stored), 1);
  EXPECT_EQ(globalPlayers[6], nullptr);
  EXPECT_EQ(GameSession().presentPlayersMask, 0);
  // The test sets up no local interface, so there is nothing to destroy and the answer is 0.
  EXPECT_EQ(DestroyLocalInterface(), 0);
}

}  // namespace
