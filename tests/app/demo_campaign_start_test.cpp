// North's demo campaign run in this process: started as the campaign selection starts it, past
// its briefing and cut-scene it plays the duel in world 0, North a person's through its
// interface; a mission chosen on the world map while the duel still runs takes world 0's place,
// and every player of the chosen mission stands there with its own units. The duel won ends its
// mission, not the game, so the campaign goes on to its credits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "app/logic_thread.h"
#include "core/object_list.h"
#include "demo_duel_session.h"
#include "frontend/front_end_state.h"
#include "gamedata/mission_host.h"
#include "players/area_operations.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/scoped_service.h"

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

  // Started as the campaign selection starts it; the briefing's Start, then the cut-scene ended
  // as a key ends it: the campaign's next steps start the duel.
  static void PlayToTheDuel() {
    ASSERT_EQ(Still([] { return StartCampaign("North\\DemoCampaign", 0); }), 1);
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
  PlayToTheDuel();
  if (HasFatalFailure()) return;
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

// South's units all lost, the duel's script ends the mission 100 ticks after its message: the
// campaign takes the end (the game goes on, the duel is off the world map); the skirmish chosen
// next is ended as the mission button's Yes ends it, and with both done the credits roll.
TEST_F(DemoCampaignStartTest, BothMissionsEndedRollTheCredits) {
  PlayToTheDuel();
  if (HasFatalFailure()) return;
  session_test::Tick(45);  // past the opening
  CLevel* duel = worlds[0];
  const CCellRect& rect = duel->rect;
  ASSERT_NE(KillObjectsInArea(duel, globalPlayers[1]->GetWorldPlayer(0)->GetPlayerBit(), (rect.x0 + rect.x1) / 2,
                              (rect.y0 + rect.y1) / 2, 0, 255),
            0u);
  for (i32 tick = 0; tick < 110 && worlds[0] != nullptr; ++tick) session_test::Tick(1);
  EXPECT_EQ(worlds[0], nullptr) << "the won duel ends its mission";
  EXPECT_NE(GameSession().gameMode.load(), kGameModeFrontEnd) << "the campaign goes on";
  ASSERT_NE(WorldMapMissionAt(0), nullptr);
  EXPECT_EQ(WorldMapMissionAt(0)->state & kMissionStateValueMask, 1u) << "the duel is done";

  ChooseNextMission(1);
  session_test::Tick(1);
  ServeMissionStarts();
  ASSERT_NE(worlds[0], nullptr);
  EXPECT_EQ(campaign.currentMission, 1);
  session_test::Tick(1);
  ASSERT_NE(worlds[0]->missionHost, nullptr);
  EXPECT_NE(worlds[0]->missionHost->interfaceSwitches & kEndMissionButton, 0u)
      << "the campaign's skirmish lets the person end it on the mission button";
  struct TScreens : IFrontEndScreens {
    CDialog* PlayCutscene(const char* videoName, const char*, i32, i32, i32, i32) override {
      played.emplace_back(videoName);
      return nullptr;
    }
    std::vector<std::string> played;
  } screens;
  testing_support::ScopedService<IFrontEndScreens> slot{frontEndScreens, screens};
  RequestMissionEnd();
  session_test::Tick(1);
  EXPECT_EQ(worlds[0], nullptr);
  EXPECT_EQ(screens.played, std::vector<std::string>{"credits"});
}

}  // namespace
