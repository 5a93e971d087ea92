// Starting games on the fixture mission: the setup's modes and restart save, start positions,
// the placement of side worlds, and the results a finished game leaves.
#include "app/game_start.h"

#include <algorithm>
#include <cstring>

#include "app/mission_results.h"
#include "app/save_files.h"
#include "app/world_tables.h"
#include "core/random.h"
#include "frontend/statistics.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/search_pass.h"
#include "players/global_player.h"
#include "session_test_env.h"

namespace {

using session_test::SessionTest;
using session_test::Still;

class GameStartTest : public SessionTest {};

TEST_F(GameStartTest, ASetupStartEntersItsModeWithTheNeutralSlotAndOnlyOfflineARestartSave) {
  struct Case {
    bool network;
    i32 mode;
    bool restartSave;
  };
  for (const Case& c : {Case{false, kGameModeSinglePlayer, true},
                        Case{true, kGameModeMultiplayer, false}}) {
    // Without this, a restart save left from the offline case, or from an earlier test, would
    // still be found after the network start and fail its check.
    DeleteVirtualFile(MakeSaveFileName(kRestartSaveNumber).Text());
    bool wrapped = false;
    NextSearchPass(&wrapped);  // a pass left over from another game
    ASSERT_EQ(Start(c.network), 1) << c.network;
    EXPECT_EQ(CurrentSearchPass(), 0) << "every peer starts its passes alike";
    EXPECT_EQ(GameSession().gameMode.load(), c.mode);
    ASSERT_NE(globalPlayers[kNeutralPlayer], nullptr);
    EXPECT_TRUE(globalPlayers[kNeutralPlayer]->IsComputer());
    ASSERT_NE(globalPlayers[0], nullptr);
    EXPECT_NE(globalPlayers[0]->localFlag, 0u);
    ASSERT_NE(globalPlayers[1], nullptr);
    EXPECT_EQ(globalPlayers[1]->value, 7u);
    // A slot for which the setup has no player stays null, so code that walks the players must
    // check each entry.
    EXPECT_EQ(globalPlayers[2], nullptr);
    ASSERT_NE(worlds[0], nullptr);
    EXPECT_EQ(worlds[0]->rect, (CCellRect{0, 0, 64, 64}));
    // The world's mission host exists from the start, and the world's tick reaches it.
    ASSERT_NE(worlds[0]->missionHost, nullptr);
    EXPECT_EQ(worlds[0]->missionHost->ticked, 0u);
    session_test::Tick(1);
    EXPECT_EQ(worlds[0]->missionHost->ticked, 1u);
    EXPECT_NE(GameSession().localGameInterface, nullptr);
    EXPECT_EQ(SaveNumberExists(kRestartSaveNumber), c.restartSave) << c.network;
  }
}

TEST_F(GameStartTest, AMissionThatIsNoMissionFileFailsWithoutLeavingTheFrontEnd) {
  // The setup is given the level's id where a mission's belongs. The start returns 0 before it has
  // changed the mode or created a world.
  EXPECT_EQ(Still([&] {
              CGameSetup setup;
              session_fixture::FillSetup(setup, mission.levelId, false);  // the level file
              return StartGameFromSetup(setup);
            }),
            0);
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
  EXPECT_EQ(worlds[0], nullptr);
}

TEST_F(GameStartTest, RandomStartPositionsAreAPermutationEveryPeerDrawsAlike) {
  CGameSetup setup;
  // All sixteen slots are closed first, then four are opened, so the open slots 1, 4, 5 and 9 have
  // gaps between them.
  for (i32 i = 0; i < 16; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
  for (i32 i : {1, 4, 5, 9}) setup.SetPlayerSlot(i, 0, u32(i % 3), false, nullptr, 0);
  i32 fixed[16];
  u32 untouched = 99;
  // Without the random flag each slot gets its own number and the random state is not advanced, so
  // later draws are not shifted.
  DrawStartPositions(setup, untouched, fixed);
  for (i32 i = 0; i < 16; ++i) EXPECT_EQ(fixed[i], i);
  EXPECT_EQ(untouched, 99u);

  setup.flags |= kSetupRandomPositions;
  u32 first = 12345;
  u32 second = 12345;
  i32 a[16];
  i32 b[16];
  DrawStartPositions(setup, first, a);
  DrawStartPositions(setup, second, b);
  // The states must match after the draw too, or peers that agree on the positions would still
  // draw differently from then on.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 12345u);
  std::vector<i32> drawn;
  for (i32 i : {1, 4, 5, 9}) {
    EXPECT_EQ(a[i], b[i]);
    drawn.push_back(a[i]);
  }
  std::sort(drawn.begin(), drawn.end());
  // Four open slots share the positions 0 to 3, not their slot numbers, so slot 9 can never draw
  // 9. Sorting removes the random order and leaves only the check that each position was given out
  // once.
  EXPECT_EQ(drawn, (std::vector<i32>{0, 1, 2, 3}));
  // One of the open slots also holds 0, so an entry of a closed slot must not be read as a
  // position in use.
  EXPECT_EQ(a[0], 0);  // closed slots keep their own number
}

TEST_F(GameStartTest, SideWorldsAreSixtyFourByEightyAndStackDownColumnZero) {
  session_fixture::MissionShape sideSpec;
  sideSpec.name = "Side";
  sideSpec.width = 64;
  sideSpec.height = 80;
  const session_fixture::WrittenMission side = session_fixture::WriteMission(sideSpec);
  ASSERT_TRUE(side.ok);
  // The fourth argument picks the world slot, here side worlds 1 and 2.
  ASSERT_EQ(Still([&] { return StartGameOnLevel(side.missionId, nullptr, 0, 1, 0); }), 1);
  ASSERT_EQ(Still([&] { return StartGameOnLevel(side.missionId, nullptr, 0, 2, 0); }), 1);
  EXPECT_EQ(worlds[1]->rect, (CCellRect{0, 0, 64, 80}));
  // World 2 begins at row 80, where world 1 ends: the right and bottom edges are not part of a
  // rectangle, so the two touch without overlapping.
  EXPECT_EQ(worlds[2]->rect, (CCellRect{0, 80, 64, 160}));
  // A taken slot or a level of another size only fails.
  EXPECT_EQ(Still([&] { return StartGameOnLevel(side.missionId, nullptr, 0, 2, 0); }), 0);
  // The fixture mission is 64 by 64 cells and a side world must be 64 by 80, so it is refused in
  // slots 3 and 7.
  EXPECT_EQ(Still([&] { return StartGameOnLevel(mission.missionId, nullptr, 0, 3, 0); }), 0);
  EXPECT_EQ(Still([&] { return StartGameOnLevel(mission.missionId, nullptr, 0, 7, 0); }), 0);
  EXPECT_EQ(worlds[3], nullptr);
  // World 0 goes right of the side worlds.
  ASSERT_EQ(Still([&] { return StartGameOnLevel(mission.missionId, nullptr, 0, 0, 0); }), 1);
  // Its left edge is 64, the right edge of the side worlds. Started without them, the same mission
  // lies at column 0.
  EXPECT_EQ(worlds[0]->rect, (CCellRect{64, 0, 128, 64}));
}

TEST_F(GameStartTest, AMissionOfAnotherVersionThanTheFlagsAskIsRefused) {
  // The refused flags differ from the accepted ones below only in the bit 0x01000000. Flags of 0,
  // as the other tests pass, are accepted as well.
  EXPECT_EQ(Still([&] { return StartGameOnLevel(mission.missionId, nullptr, 0x08000000, 0, 0); }),
            0);
  EXPECT_EQ(worlds[0], nullptr);
  EXPECT_EQ(Still([&] { return StartGameOnLevel(mission.missionId, nullptr, 0x09000000, 0, 0); }),
            1);
}

TEST_F(GameStartTest, AMissionEndWithoutScriptTabsGetsTheDefaultsSortedByScore) {
  ASSERT_EQ(Start(), 1);
  CMissionEndStatistics& statistics = MissionEndStatistics();
  statistics.showDelay = 40;
  // The collection fills in the five default tabs only because the table has none at this point.
  FinishMissionPlayers(5, -1);
  ASSERT_EQ(statistics.table.GetTabCount(), 5);
  EXPECT_EQ(statistics.table.tabs[4].kind, 5);
  EXPECT_EQ(statistics.table.sortColumn, 3);
  EXPECT_EQ(statistics.table.sortOrder, 1);
  EXPECT_EQ(statistics.showDelay, 0) << "a delay set before the collection does not survive it";

  // A script's own tab is all the screen gets.
  EndMissionResults(1);
  // EndMissionResults has emptied the table. If the default tabs were still there, the next
  // collection would not show what a script's tab does.
  EXPECT_FALSE(statistics.table.HasTabs());
  statistics.table.AddTab("translateOwn", 9, 1);
  FinishMissionPlayers(5, -1);
  EXPECT_EQ(statistics.table.GetTabCount(), 1);
  // With a script's tab present no default sorting is chosen either, and -1 stands for no sort
  // tab.
  EXPECT_EQ(statistics.table.sortTab, -1);
  EndMissionResults(1);
}

TEST_F(GameStartTest, OnlyResultsOutsideACampaignWaitForTheStatisticsScreen) {
  ASSERT_EQ(Start(), 1);
  FinishMissionPlayers(5, -1);
  // A reference, so the checks further down read the session as the later calls leave it.
  const CMissionResults& results = GameSession().lastMission;
  EXPECT_EQ(results.missionResultWords[0], 0u);  // the local player
  EXPECT_EQ(results.missionResultWords[1], 5u);
  // The two players of the setup give two records, although three players exist with the neutral
  // one.
  EXPECT_EQ(results.missionResults.GetSize(), 2);  // the neutral slot keeps no statistics
  EXPECT_TRUE(HasNonCampaignResults());
  EndMissionResults(1);
  EXPECT_FALSE(HasNonCampaignResults());

  // Only the field changes and no switch runs, so the game started above stays loaded and its
  // results are collected as a campaign's.
  GameSession().gameMode = kGameModeCampaign;
  FinishMissionPlayers(1, -1);
  EXPECT_EQ(results.missionResultsFromCampaign, 1u);
  // The results are there but marked as a campaign's, which is enough to keep them from the
  // statistics screen.
  EXPECT_FALSE(HasNonCampaignResults());
  GameSession().gameMode = kGameModeSinglePlayer;
}

}  // namespace
