// The duel's end in this process: once one side has no unit left, the script ends the game 100
// ticks after its message, and the mission's result says who won: kept at 1 when South lost,
// 0 when North (the person's side) lost, so the statistics read the end as it went.
#include <gtest/gtest.h>

#include "demo_duel_session.h"
#include "gamedata/mission_host.h"
#include "hud/status_text.h"
#include "players/global_player.h"
#include "players/player_elimination.h"

namespace {

using session_test::DemoDuelSessionTest;

TEST_F(DemoDuelSessionTest, TheScriptsEndLeavesTheResultOfTheSideThatWon) {
  const struct {
    i32 loser;
    i32 result;
  } cases[] = {{0, 0}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loser);
    if (c.loser == 1) {
      ASSERT_EQ(StartGameOnMissionName("DemoDuel"), 1);
      session_test::Still([] { return 0; });
    }
    SetMissionResultState(-1);
    session_test::Tick(45);  // past the opening
    CLevel* duel = worlds[0];
    ASSERT_NE(duel, nullptr);
    // Every unit of the side off the map, its squads too (an area kill leaves North's squads standing).
    EliminatePlayer(c.loser, 1);
    for (i32 tick = 0; tick < 110 && GetMissionResultState() != kMissionEndedWithoutMessage; ++tick)
      session_test::Tick(1);
    EXPECT_EQ(GetMissionResultState(), kMissionEndedWithoutMessage) << "the script ended the game";
    ASSERT_NE(duel->missionHost, nullptr);
    EXPECT_EQ(duel->missionHost->missionResult, c.result);
    SetMissionResultState(-1);
  }
}

}  // namespace
