// The session object: its starting values, the start-up reset, the campaign script classes
// and the views that show no world.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include "hud/game_views.h"

namespace {

// The tests share the one global session, so its fields are put back by hand after each.
// ResetForStartup would not do: it keeps the tick counters, the collected results, the campaign
// tag and others, and it leaves the mode at start-up instead of the front end.
class GameSessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CGameSession& session = GameSession();
    session.gameMode = kGameModeFrontEnd;
    session.tickCounter = 0;
    session.editorTickCounter = 0;
    session.lastMission.missionResults.RemoveAll();
    session.lastMission.missionResultsFromCampaign = 0;
    for (u32& word : session.lastMission.missionResultWords) word = 0;
    for (i32& edge : session.worldsUnion) edge = 0;
    session.presentPlayersMask = 0;
    session.mapRepaintRequest = 0;
    session.campaignScriptTag = kNoCampaignScript;
    session.sessionName.Clear();
    session.currentFileTag = 0;
    session.divisorSetting = 4;
    // Assigning a fresh object also clears the background name, which ResetForStartup leaves in
    // place.
    session.loading = CLoadingRequests();
  }
};

TEST_F(GameSessionTest, ANewSessionIsInStartUpWithoutCampaignOrResults) {
  // A local session shows the constructor's own values, whatever earlier tests did to the global
  // one.
  const CGameSession session;
  EXPECT_EQ(session.gameMode.load(), kGameModeStartup);
  EXPECT_EQ(session.tickCounter, 0u);
  EXPECT_EQ(session.editorTickCounter, 0u);
  EXPECT_TRUE(session.lastMission.missionResults.IsEmpty());
  EXPECT_EQ(session.lastMission.missionResultsFromCampaign, 0u);
  for (u32 word : session.lastMission.missionResultWords) EXPECT_EQ(word, 0u);
  for (i32 edge : session.worldsUnion) EXPECT_EQ(edge, 0);
  EXPECT_EQ(session.presentPlayersMask, 0);
  EXPECT_EQ(session.localGameInterface, nullptr);
  EXPECT_EQ(session.mapRepaintRequest, 0u);
  // The mark for no campaign is -1, not 0, so a test for zero would not recognise it.
  EXPECT_EQ(session.campaignScriptTag, -1);
  EXPECT_TRUE(session.sessionName.IsEmpty());
  EXPECT_EQ(session.currentFileTag, 0u);
  EXPECT_EQ(session.divisorSetting, 4u);
  EXPECT_EQ(session.loading.closeScreensAfterLoad, 0u);
  EXPECT_EQ(session.loading.destroyPanelsAfterLoad, 0u);
  EXPECT_TRUE(session.loading.loadingBackgroundName.IsEmpty());
  // Every caller must get the same object, since the game's state is shared through it.
  EXPECT_EQ(&GameSession(), &GameSession());
}

TEST_F(GameSessionTest, ResetForStartupClearsItsFieldsAndKeepsTheRest) {
  CGameSession& session = GameSession();
  // Every field set here gets a value other than its starting one, so a cleared field and a kept
  // one can be told apart afterwards.
  session.gameMode = kGameModeCampaign;
  session.tickCounter = 1234;
  session.editorTickCounter = 56;
  session.lastMission.missionResults.SetSize(2);
  session.lastMission.missionResultsFromCampaign = 1;
  session.lastMission.missionResultWords[0] = 3;
  session.lastMission.missionResultWords[1] = 7;
  session.lastMission.missionResultWords[2] = 9;
  session.worldsUnion[2] = 160;
  session.presentPlayersMask = 5;
  session.mapRepaintRequest = 1;
  session.campaignScriptTag = kCampaignScript2Class;
  session.sessionName = "left over";
  session.currentFileTag = 0x01285347;
  session.divisorSetting = 2;
  session.loading.closeScreensAfterLoad = 1;
  session.loading.destroyPanelsAfterLoad = 1;
  session.loading.loadingBackgroundName = "Background";

  EXPECT_EQ(session.ResetForStartup(), 1);

  EXPECT_EQ(session.gameMode.load(), kGameModeStartup);
  for (u32 word : session.lastMission.missionResultWords) EXPECT_EQ(word, 0u);
  EXPECT_TRUE(session.sessionName.IsEmpty());
  EXPECT_EQ(session.mapRepaintRequest, 0u);
  EXPECT_EQ(session.loading.closeScreensAfterLoad, 0u);
  EXPECT_EQ(session.loading.destroyPanelsAfterLoad, 0u);

  // From here on come the fields the reset does not touch. Code that needs them fresh has to clear
  // them itself; the tick counter, for one, still reads 1234.
  EXPECT_EQ(session.tickCounter, 1234u);
  EXPECT_EQ(session.editorTickCounter, 56u);
  EXPECT_EQ(session.lastMission.missionResults.GetSize(), 2);
  EXPECT_EQ(session.lastMission.missionResultsFromCampaign, 1u);
  EXPECT_EQ(session.worldsUnion[2], 160);
  EXPECT_EQ(session.presentPlayersMask, 5);
  EXPECT_EQ(session.campaignScriptTag, kCampaignScript2Class);
  EXPECT_EQ(session.currentFileTag, 0x01285347u);
  EXPECT_EQ(session.divisorSetting, 2u);
  // Of the loading requests only the two flags are cleared, while the name stays.
  EXPECT_TRUE(session.loading.loadingBackgroundName == "Background");
}

TEST_F(GameSessionTest, CampaignScriptClassesFollowTheTag) {
  const struct {
    i32 tag;
    bool campaignScript;
    bool campaignScript2;
  } cases[] = {
      {kNoCampaignScript, false, false}, {0, false, false},  {13, true, false},
      {15, false, false},                {17, false, true},  {16, false, false},
  };
  // The tags are matched exactly and not as a range: 13 selects the first class and 17 the second,
  // while 15 and 16 between them select neither. No tag selects both.
  CGameSession& session = GameSession();
  for (const auto& c : cases) {
    session.campaignScriptTag = c.tag;
    EXPECT_EQ(session.RunsCampaignScriptClass(), c.campaignScript) << "tag " << c.tag;
    EXPECT_EQ(session.RunsCampaignScript2Class(), c.campaignScript2) << "tag " << c.tag;
  }
}

TEST_F(GameSessionTest, ViewsOutsideTheTableOrWithoutAViewShowNoWorld) {
  // With an empty table, index 0 reaches a slot without a view, while -1 or 100 lies outside the
  // table. Both must give null, so callers have to check the result before using the world.
  gameViews = CGameViewTable();
  for (i32 view : {-3, -2, -1, 0, 2, 3, 100})
    EXPECT_EQ(GameSession().GetViewedWorld(view), nullptr) << "view " << view;
}

}  // namespace
