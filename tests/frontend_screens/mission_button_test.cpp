// The mission button in a campaign game: when it is made, where it sits, what a relayout does
// to it, and what its two actions hand on.
#include "frontend_screens/mission_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "front_end_fixture.h"
#include "frontend_screens/world_map.h"
#include "frontend_screens/world_map_campaign.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/tabs/tab_bar.h"
#include "hud/view_layout.h"
#include "screens_fixture.h"
#include "support/scoped_service.h"
#include "ui/message_box.h"

namespace mission_button_test {

// Drives the mission button of a campaign game frame by frame and checks it through two globals,
// MissionButtonWindow and MissionSceneFlags. A test raises one of two requests, the campaign's
// wish for the world map or the end switch on the script host, and UpdateMissionScenes then makes
// the matching button. From there the test sends the button messages or calls
// UpdateMissionButtonOverlay as a relayout would. Small doubles of the campaign and session
// services supply the request and count what the button hands on.
class TCampaign : public IWorldMapCampaign {
 public:
  bool WorldMapRequested() override { return requested; }
  bool requested = false;
};

class TSession : public screens_test::CModeSession {
 public:
  void RequestMissionEnd() override { ++endRequests; }
  i32 endRequests = 0;
};

class MissionButtonTest : public front_end_test::FrontEndTest {
 protected:
  MissionButtonTest() {
    session.mode = kGameModeCampaign;
    MissionSceneFlags = 0;
    EndMissionAnswer = -1;
    gameViews.views[0] = &views[0];
    gameViews.views[1] = &views[1];
    gameViews.current = 0;
    // View 0 looks at world 0 and view 1 at world 1, so changing gameViews.current changes the
    // world shown as well.
    views[0].currentWorld = 0;
    views[1].currentWorld = 1;
    WorldIndicatorRect = CScreenRect{576, 20, 640, 84};
    InterfaceState = 0;
    host = new CMissionScriptHost;
    world.SetMissionHost(host);
    // The world keeps its own reference after SetMissionHost, so the creator's is dropped here.
    // The raw host pointer stays usable as long as the world holds that reference.
    host->Release();
    worlds[0] = &world;
  }
  // The windows close first, while the campaign and session doubles are still in their slots,
  // because members are destroyed after this body. The world leaves the global table before it
  // dies, or worlds[0] would point at a dead object.
  ~MissionButtonTest() override {
    CloseMissionButton();
    if (CDialog* map = WorldMapWindow()) map->EndDialog(-1);
    MissionSceneFlags = 0;
    worlds[0] = nullptr;
    world.SetMissionHost(nullptr);
    gameViews = CGameViewTable{};
    FullScreenScreenOpen = 0;
    SetLocalInterfaceSlot(nullptr);
  }
  void WantChoice() { campaign.requested = true; }
  void WantEnd() { host->interfaceSwitches |= kEndMissionButton; }
  // One frame of the interface outside the world map.
  CDialog* Frame() {
    // 0 means that no world map opened in this frame. The test that expects the map calls
    // UpdateMissionScenes itself and gets 1.
    EXPECT_EQ(UpdateMissionScenes(), 0);
    return MissionButtonWindow.Get();
  }
  static void Press() { MissionButtonWindow->SendMessage(kDialogCommand, kMissionButtonFace, 0); }

  TCampaign campaign;
  TSession session;
  CGameView views[2];
  CLevel world;
  CMissionScriptHost* host = nullptr;
  testing_support::ScopedService<IWorldMapCampaign> campaignSlot{worldMapCampaign, campaign};
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
};

TEST_F(MissionButtonTest, MadeOnlyInTheMainViewWithNoScreenOpen) {
  struct Case {
    i32 view;
    i32 screenOpen;
    bool localInterface;
    bool made;
  };
  const Case cases[] = {
      {0, 0, true, true},
      {1, 0, true, false},
      {0, 1, true, false},
      {0, 1, false, true},  // without an interface of its own nothing hides the game
  };
  std::unique_ptr<CGameInterface> local = std::make_unique<CGameInterface>();
  CGameInterface* slot = nullptr;
  SetLocalInterfaceSlot(&slot);
  WantChoice();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " screen " << c.screenOpen);
    gameViews.current = c.view;
    FullScreenScreenOpen = c.screenOpen;
    // The interface was given the address of slot, so changing slot here switches the local
    // interface on or off without registering it again.
    slot = c.localInterface ? local.get() : nullptr;
    EXPECT_EQ(Frame() != nullptr, c.made);
    EXPECT_EQ((MissionSceneFlags & kSceneChooseMission) != 0, c.made);
    CloseMissionButton();
  }
  slot = nullptr;
}

TEST_F(MissionButtonTest, ItSitsBelowTheCompassWhenThatIsShown) {
  WantChoice();
  for (bool compass : {false, true}) {
    SCOPED_TRACE(compass);
    InterfaceState = compass ? u32(kStateShowCompass) : 0u;
    ASSERT_NE(Frame(), nullptr);
    const UIRect r = MissionButtonWindow->GetPlacementRect();
    // The button takes the indicator's place, 64 by 64 at top 20. With the compass shown it starts
    // at the indicator's bottom, 84, and keeps its height: 84 + 64 = 148.
    EXPECT_EQ(r, (compass ? UIRect{576, 84, 640, 148} : UIRect{576, 20, 640, 84}));
    CloseMissionButton();
  }
}

TEST_F(MissionButtonTest, ARelayoutClosesTheButtonOnTheWrongWorld) {
  struct Case {
    bool end;
    i32 isMainView, world;
    bool stays;
  };
  // A choose button stays on world 1 and an end button on world 0. The last row is the choose
  // button on its right world, closed because the view is not the main one.
  const Case cases[] = {
      {false, 1, 0, false}, {false, 1, 1, true}, {true, 1, 0, true}, {true, 1, 1, false}, {false, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "end " << c.end << " main " << c.isMainView << " world " << c.world);
    campaign.requested = !c.end;
    host->interfaceSwitches = c.end ? kEndMissionButton : 0;
    // The reference keeps the dialog object alive after it closes, so IsOpen can still be asked
    // and its address cannot be reused by a new button.
    CRefPtr<CDialog> shown(Frame());
    ASSERT_TRUE(shown);
    EXPECT_NE(MissionSceneFlags & (c.end ? kSceneEndMission : kSceneChooseMission), 0u);
    UpdateMissionButtonOverlay(c.isMainView, c.world);
    EXPECT_EQ(shown->IsOpen() != 0, c.stays);
    EXPECT_EQ(MissionButtonWindow.Get() == shown.Get(), c.stays);
    if (!c.stays) {
      EXPECT_EQ(MissionSceneFlags & (kSceneChooseMission | kSceneEndMission), 0u);
    }
    CloseMissionButton();
  }
}

TEST_F(MissionButtonTest, AWidthChangeRebuildsItAndAMoveFollows) {
  WantChoice();
  CRefPtr<CDialog> first(Frame());
  ASSERT_TRUE(first);
  // The width drops from 64 to 40, which forces a new window. The second move below keeps the
  // width at 40, so the same window is only moved. World 1 is passed because a choose button would
  // close on world 0.
  WorldIndicatorRect = CScreenRect{500, 30, 540, 70};
  UpdateMissionButtonOverlay(1, 1);
  EXPECT_FALSE(first->IsOpen());
  ASSERT_TRUE(MissionButtonWindow);
  EXPECT_NE(MissionButtonWindow.Get(), first.Get());
  EXPECT_EQ(MissionButtonWindow->GetPlacementRect(), (UIRect{500, 30, 540, 70}));
  EXPECT_NE(MissionSceneFlags & kSceneChooseMission, 0u) << "the same action";
  EXPECT_EQ(MissionSceneFlags & kSceneWorldMapWanted, 0u) << "the rebuild chose nothing";
  CRefPtr<CDialog> second(MissionButtonWindow.Get());
  WorldIndicatorRect = CScreenRect{400, 50, 440, 90};
  UpdateMissionButtonOverlay(1, 1);
  EXPECT_EQ(MissionButtonWindow.Get(), second.Get());
  EXPECT_EQ(MissionButtonWindow->GetPlacementRect(), (UIRect{400, 50, 440, 90}));
}

TEST_F(MissionButtonTest, ChoosingOpensTheWorldMapAtTheNextFrame) {
  WantChoice();
  CRefPtr<CDialog> shown(Frame());
  ASSERT_TRUE(shown);
  Press();
  EXPECT_FALSE(shown->IsOpen());
  EXPECT_FALSE(MissionButtonWindow);
  EXPECT_NE(MissionSceneFlags & kSceneWorldMapWanted, 0u);
  EXPECT_EQ(UpdateMissionScenes(), 1);
  EXPECT_NE(WorldMapWindow(), nullptr);
}

TEST_F(MissionButtonTest, YesToTheEndQuestionEndsTheMission) {
  WantEnd();
  // No comes first because it leaves the button open and usable for the second round, while Yes
  // closes it. The end count therefore goes from 0 to 1.
  for (i32 answer : {kBoxNo, kBoxYes}) {
    SCOPED_TRACE(answer);
    CRefPtr<CDialog> shown(Frame());
    ASSERT_TRUE(shown);
    Press();
    EXPECT_EQ(BoxText(), std::u16string(Translate("translateEndMissionQuestion").Text()));
    AnswerBox(answer);
    // The answer is acted on when the button's dialog gets its timer message, not when the box
    // closes.
    shown->SendMessage(kDialogTimer, 0, 0);
    EXPECT_EQ(shown->IsOpen() == 0, answer == kBoxYes);
    EXPECT_EQ(session.endRequests, answer == kBoxYes ? 1 : 0);
  }
  EXPECT_FALSE(MissionButtonWindow);
}

TEST_F(MissionButtonTest, AWithdrawnRequestClosesItAtItsTimer) {
  WantChoice();
  CRefPtr<CDialog> shown(Frame());
  ASSERT_TRUE(shown);
  campaign.requested = false;
  Frame();
  shown->SendMessage(kDialogTimer, 0, 0);
  EXPECT_FALSE(shown->IsOpen());
  // Closing for a withdrawn request must not count as a press, or the world map would open at the
  // next frame.
  EXPECT_EQ(MissionSceneFlags & kSceneWorldMapWanted, 0u);
}

}  // namespace mission_button_test
