// The mission screen in a campaign game on the front end's 640 x 480 screen: a kept cut-scene
// picture goes first, an inactive Start leaves only Quit, Quit leaves the picture to return the
// game to the front end with the game still paused, Start resumes it, and the session's close
// ends a kept picture with or without a rebuild of the game's interface.
#include "frontend_screens/mission_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend_screens/cutscene_screen.h"
#include "frontend_screens/statistics_screen.h"
#include "hud/interface_manager.h"
#include "hud/status_text.h"
#include "hud/tabs/tab_bar.h"
#include "front_end_fixture.h"
#include "screens_fixture.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "ui/control.h"
#include "ui/edit.h"

namespace mission_screen_test {

// Every pause and resume of the game, in order.
class TPausingShell : public front_end_test::TShell {
 public:
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    return true;
  }
  std::vector<bool> pauses;
};

class MissionScreenTest : public front_end_test::FrontEndTest {
 protected:
  MissionScreenTest() {
    running.mode = kGameModeCampaign;
    PutFile("Interface\\Bkg0022.tex", testing_support::SmallTexFile());
    SetMissionResultState(-1);
  }
  ~MissionScreenTest() override {
    screen.Release();
    CloseMissionScreen(1);
    CloseCutscene(0, 1);
    SetKeepEndScreens(0);
    SetMissionResultState(-1);
  }

  CMissionScreen* Show(i32 startInactive = 0, const CWideString& quitText = CWideString()) {
    screen.Attach(ShowMissionScreen(CWideString(), startInactive, quitText, 0, nullptr, nullptr,
                                    CWideString(u"Hold the bridge.")));
    return screen.Get();
  }
  static CControl* Button(CDialog* dialog, i32 id) { return dynamic_cast<CControl*>(dialog->GetItem(id)); }
  // A rebuild of the game's interface lifts the input lock; nothing else here does.
  static void LockInput() { InterfaceState |= kStateInputLocked; }
  static bool Rebuilt() { return (InterfaceState & kStateInputLocked) == 0; }

  screens_test::CModeSession running;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, running};
  TPausingShell pausing;
  testing_support::ScopedService<IInterfaceShell> pausingSlot{interfaceShell, pausing};
  CRefPtr<CMissionScreen> screen;
};

TEST_F(MissionScreenTest, AKeptCutscenePictureIsEndedBeforeTheScreenShows) {
  EXPECT_EQ(PlayCutscene("missing", nullptr, 1, 0, -1, -1), nullptr);
  const CRefPtr<CBackgroundScreen> cutscenePicture(KeptCutsceneBackground().Get());
  ASSERT_TRUE(cutscenePicture);
  ASSERT_NE(Show(), nullptr);
  EXPECT_FALSE(KeptCutsceneBackground());
  EXPECT_FALSE(cutscenePicture->IsOpen());
  EXPECT_TRUE(screen->IsOpen());
  ASSERT_TRUE(screen->background);
  EXPECT_TRUE(screen->background->IsOpen());
  EXPECT_EQ(pausing.pauses, std::vector<bool>{true});
  EXPECT_EQ(FullScreenScreenOpen, 1);
  auto* text = dynamic_cast<CEdit*>(screen->GetItem(kMissionTextId));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->GetText(), nullptr);
  EXPECT_EQ(std::u16string(text->GetText()->Text()), u"Hold the bridge.");
}

TEST_F(MissionScreenTest, AnInactiveStartLeavesOnlyQuitWithItsOwnCaption) {
  ASSERT_NE(Show(1, CWideString(u"Retreat")), nullptr);
  CControl* start = Button(screen.Get(), kMissionStartId);
  CControl* quit = Button(screen.Get(), kMissionQuitId);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_NE(start->controlState & kControlDisabled, 0u);
  EXPECT_EQ(std::u16string(quit->GetText()->Text()), u"Retreat");
  screen->SendMessage(kDialogCommand, kMissionStartId, 0);  // as Enter on the default button
  EXPECT_TRUE(screen->IsOpen());
  screen->SendMessage(kDialogCommand, kMissionQuitId, 0);
  EXPECT_FALSE(screen->IsOpen());
}

// An inactive Quit without a caption of its own keeps the template's and cannot be used.
TEST_F(MissionScreenTest, AnInactiveQuitKeepsItsCaptionAndCannotBeUsed) {
  screen.Attach(ShowMissionScreen(CWideString(u"Onward"), 0, CWideString(), 1, nullptr, nullptr,
                                  CWideString(u"Hold the bridge.")));
  ASSERT_TRUE(screen);
  CControl* start = Button(screen.Get(), kMissionStartId);
  CControl* quit = Button(screen.Get(), kMissionQuitId);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(std::u16string(start->GetText()->Text()), u"Onward");
  EXPECT_NE(quit->controlState & kControlDisabled, 0u);
  EXPECT_EQ(std::u16string(quit->GetText()->Text()), u"translateDialogButtonQuitMission");
  screen->SendMessage(kDialogCommand, kMissionQuitId, 0);
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(GetMissionResultState(), -1);
  screen->SendMessage(kDialogCommand, kMissionStartId, 0);
  EXPECT_FALSE(screen->IsOpen());
}

// Quit leaves the picture, asks for the game's end and never resumes; the picture's next timer
// message takes the campaign game back to the front end. A later screen ends that picture.
TEST_F(MissionScreenTest, QuitKeepsThePictureWhichReturnsTheGameToTheFrontEnd) {
  ASSERT_NE(Show(), nullptr);
  const CRefPtr<CBackgroundScreen> picture(screen->background.Get());
  screen->SendMessage(kDialogCommand, kMissionQuitId, 0);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(screen->quit, 1);
  EXPECT_EQ(KeptMissionBackground().Get(), picture.Get());
  EXPECT_TRUE(picture->IsOpen());
  EXPECT_EQ(GetMissionResultState(), kMissionEndedWithoutMessage);
  EXPECT_EQ(pausing.pauses, std::vector<bool>{true}) << "the game stays paused";
  EXPECT_EQ(FullScreenScreenOpen, 0);
  picture->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(game.returns, 1);

  SetMissionResultState(-1);
  ASSERT_NE(Show(), nullptr);
  EXPECT_FALSE(picture->IsOpen()) << "the earlier kept picture is ended, not only dropped";
  EXPECT_FALSE(KeptMissionBackground());
}

TEST_F(MissionScreenTest, StartResumesTheGameAndKeepsThePictureOnlyDuringATransition) {
  ASSERT_NE(Show(), nullptr);
  CRefPtr<CBackgroundScreen> picture(screen->background.Get());
  LockInput();
  screen->SendMessage(kDialogCommand, kMissionStartId, 0);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(screen->quit, 0);
  EXPECT_FALSE(picture->IsOpen());
  EXPECT_FALSE(KeptMissionBackground());
  EXPECT_EQ(pausing.pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Rebuilt());
  EXPECT_EQ(GetMissionResultState(), -1);

  SetKeepEndScreens(1);
  ASSERT_NE(Show(), nullptr);
  picture = screen->background;
  LockInput();
  screen->SendMessage(kDialogCommand, kMissionStartId, 0);
  EXPECT_TRUE(picture->IsOpen());
  EXPECT_EQ(KeptMissionBackground().Get(), picture.Get());
  EXPECT_FALSE(Rebuilt()) << "the transition builds the interface itself";
}

TEST_F(MissionScreenTest, TheSessionsCloseEndsAKeptPictureRebuildingOnlyWhenAsked) {
  LockInput();
  CloseMissionScreen(0);
  EXPECT_FALSE(Rebuilt()) << "no kept picture, no rebuild";
  for (const i32 keepInterface : {1, 0}) {
    ASSERT_NE(Show(), nullptr);
    const CRefPtr<CBackgroundScreen> picture(screen->background.Get());
    screen->SendMessage(kDialogCommand, kMissionQuitId, 0);
    ASSERT_TRUE(KeptMissionBackground());
    LockInput();
    CloseMissionScreen(keepInterface);
    EXPECT_FALSE(picture->IsOpen()) << keepInterface;
    EXPECT_FALSE(KeptMissionBackground()) << keepInterface;
    EXPECT_EQ(Rebuilt(), keepInterface == 0) << keepInterface;
  }
}

}  // namespace mission_screen_test
