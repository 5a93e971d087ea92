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
#include "app/saved_game_body.h"
#include "core/object_list.h"
#include "core/random.h"
#include "demo_duel_session.h"
#include "frontend/front_end_state.h"
#include "gamedata/mission_host.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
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

  // South's units all lost, the duel's script ends the mission 100 ticks after its message: the
  // campaign takes the end, the game goes on and the duel is done on the world map.
  static void WinTheDuel() {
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
  }

  // The skirmish chosen on the world map, started in world 0 with its first tick run.
  static void StartTheSkirmish() {
    ChooseNextMission(1);
    session_test::Tick(1);
    ServeMissionStarts();
    ASSERT_NE(worlds[0], nullptr);
    EXPECT_EQ(campaign.currentMission, 1);
    session_test::Tick(1);
    ASSERT_NE(worlds[0]->missionHost, nullptr);
    EXPECT_NE(worlds[0]->missionHost->interfaceSwitches & kEndMissionButton, 0u)
        << "the campaign's skirmish lets the person end it on the mission button";
  }

  // The road to the campaign's second mission: the duel played, won, and the skirmish started.
  static void PlayIntoTheSkirmishAfterTheDuelWon() {
    PlayToTheDuel();
    if (HasFatalFailure()) return;
    WinTheDuel();
    if (HasFatalFailure()) return;
    StartTheSkirmish();
  }

  // The videos the campaign plays, in order; the screens' other work is not wanted here.
  struct CRecordedVideos : IFrontEndScreens {
    CDialog* PlayCutscene(const char* videoName, const char*, i32, i32, i32, i32) override {
      played.emplace_back(videoName);
      return nullptr;
    }
    std::vector<std::string> played;
  };

  // The skirmish ended as the mission button's Yes ends it; the videos the campaign then plays.
  static std::vector<std::string> EndTheSkirmish() {
    CRecordedVideos videos;
    testing_support::ScopedService<IFrontEndScreens> slot{frontEndScreens, videos};
    RequestMissionEnd();
    session_test::Tick(1);
    EXPECT_EQ(worlds[0], nullptr);
    return videos.played;
  }

  std::vector<u8> SavedBody(const char* name) const {
    return testing_support::SavedGameBody(DiskBytes(std::string("Save\\") + name));
  }

  static constexpr u32 kSeed = 0x4F52;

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
  PlayIntoTheSkirmishAfterTheDuelWon();
  if (HasFatalFailure()) return;
  EXPECT_EQ(EndTheSkirmish(), std::vector<std::string>{"credits"});
}

// Saved in the skirmish after the duel was won and loaded, the campaign is where it was: the
// loaded game's next ticks save what the unsaved game's did (its script's stage and done
// missions come back with it, and the skirmish does not start its players again), the world
// map still shows the duel done, no cut-scene plays again, and ending the skirmish rolls the
// credits.
TEST_F(DemoCampaignStartTest, ACampaignSavedAfterTheDuelWonLoadsKnowingItDone) {
  PlayIntoTheSkirmishAfterTheDuelWon();
  if (HasFatalFailure()) return;
  CRecordedVideos videos;
  testing_support::ScopedService<IFrontEndScreens> slot{frontEndScreens, videos};
  // A load builds the game's windows, which the campaign's road here, without a screen, leaves
  // unbuilt: built for the unsaved game too, their state is alike in both.
  Still([] { return BuildGameInterface(GetDisplayModeWidth(), GetDisplayModeHeight(), kDefaultInterfaceScheme, 0); });
  ASSERT_EQ(Save("Save\\campaign.sav"), 1);
  constexpr i32 kTicksOn = 5;
  SeedRandomBank(kSeed);
  session_test::Tick(kTicksOn);
  ServeMissionStarts();
  ASSERT_EQ(Save("Save\\unsaved.sav"), 1);
  ASSERT_EQ(Load("Save\\campaign.sav"), 1);
  SeedRandomBank(kSeed);
  session_test::Tick(kTicksOn);
  ServeMissionStarts();
  ASSERT_EQ(Save("Save\\loaded.sav"), 1);
  const std::vector<u8> unsaved = SavedBody("unsaved.sav"), loaded = SavedBody("loaded.sav");
  ASSERT_FALSE(unsaved.empty());
  EXPECT_TRUE(loaded == unsaved || testing_support::DiffersOnlyInTheSoundSection(unsaved, loaded))
      << "the loaded campaign went another way";

  EXPECT_TRUE(videos.played.empty()) << "the loaded campaign is past its cut-scene";
  EXPECT_EQ(campaign.currentMission, 1);
  ASSERT_NE(WorldMapMissionAt(0), nullptr);
  EXPECT_EQ(WorldMapMissionAt(0)->state & kMissionStateValueMask, 1u) << "the duel is still done";
  ASSERT_NE(WorldMapMissionAt(1), nullptr);
  EXPECT_EQ(WorldMapMissionAt(1)->state & kMissionStateValueMask, 0u);
  EXPECT_EQ(EndTheSkirmish(), std::vector<std::string>{"credits"});
}

}  // namespace
