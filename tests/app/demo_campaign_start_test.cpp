// North's demo campaign run in this process: started as the campaign selection starts it, past
// its briefing and cut-scene it plays the duel in world 0, North a person's through its
// interface; a mission chosen on the world map while the duel still runs takes world 0's place,
// and every player of the chosen mission stands there with its own units.
#include <gtest/gtest.h>

#include <vector>

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "app/logic_thread.h"
#include "core/object_list.h"
#include "demo_duel_session.h"
#include "frontend/front_end_state.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

using session_test::Still;

class DemoCampaignStartTest : public session_test::DemoSessionTest {
 protected:
  void TearDown() override {
    EndCampaign();
    ResetCampaignData();
    DemoSessionTest::TearDown();
  }

  static void ServeMissionStarts() {
    Still([] {
      CampaignRequestsTick();
      return 0;
    });
  }

  // The live units of each player in world 0, slots 0 to 5; -1 for a slot without a player
  // there.
  static std::vector<i32> UnitsPerPlayer() {
    std::vector<i32> counts;
    for (i32 number = 0; number < 6; ++number) {
      CPlayer* player = globalPlayers[number] ? globalPlayers[number]->GetWorldPlayer(0) : nullptr;
      i32 count = 0;
      if (player)
        for (i32 index = -1; NextLiveIn(*player->GetUnits(), index);) ++count;
      counts.push_back(player ? count : -1);
    }
    return counts;
  }
};

TEST_F(DemoCampaignStartTest, AMissionChosenOnTheWorldMapStartsWithItsPlayersUnits) {
  ASSERT_EQ(Still([] { return StartCampaign("North\\DemoCampaign", 0); }), 1);
  // The briefing's Start, then the cut-scene ended as a key ends it: the campaign's next steps
  // start the duel.
  Still([] {
    frontEndScreens->CloseMissionScreen(0);
    return 0;
  });
  for (i32 step = 0; step < 4 && worlds[0] == nullptr; ++step) {
    session_test::Tick(1);
    Still([] {
      frontEndScreens->CloseCutscene(0, 0);
      return 0;
    });
    SetLogicPaused(false);
    ServeMissionStarts();
  }
  ASSERT_NE(worlds[0], nullptr) << "the campaign's road leads to the duel";
  EXPECT_EQ(campaign.currentMission, 0);
  // North's two tanks, two squads and construction unit; South's tank, car and gun.
  EXPECT_EQ(UnitsPerPlayer(), (std::vector<i32>{5, 3, -1, -1, -1, -1}));
  ASSERT_NE(GameSession().localGameInterface, nullptr) << "North is a person's to play";
  EXPECT_EQ(GameSession().localGameInterface->player, globalPlayers[0]->GetWorldPlayer(0));

  // The world map hands its choice to the campaign, whose next tick starts it in world 0.
  ChooseNextMission(1);
  session_test::Tick(1);
  ServeMissionStarts();
  ASSERT_NE(worlds[0], nullptr);
  EXPECT_EQ(campaign.currentMission, 1);
  // Two units for each of the four sides; the network game's start points 4 and 5 stand empty.
  EXPECT_EQ(UnitsPerPlayer(), (std::vector<i32>{2, 2, 2, 2, 0, 0}));
  // The person plays North on in the new world, through the interface the campaign made.
  const CGameInterface* ui = GameSession().localGameInterface;
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(globalPlayers[0], nullptr);
  EXPECT_EQ(globalPlayers[0]->kind, kPlayerHuman);
  EXPECT_EQ(ui->player, globalPlayers[0]->GetWorldPlayer(0));
}

}  // namespace
