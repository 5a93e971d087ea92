// The main window's procedure: no screen saver, no suspend, the close request by mode, and
// pausing on focus loss in modes 0 and 1 only; and its placement.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/startup.h"
#include "audio/sound_system.h"
#include "hud/interface_manager.h"
#include "platform/window.h"

namespace {

using namespace platform;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
    ConnectShellServices();
    ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
    SetLogicPaused(false);
    GameSession().gameMode = kGameModeFrontEnd;
  }
  void TearDown() override {
    SetLogicPaused(false);
    GameSession().gameMode = kGameModeFrontEnd;
    interfaceService->CreateGameViews(kGameModeFrontEnd, 1);  // carries out a pending quit request
    loopTiming.quitMarker = 0;
    WindowMessage message;
    while (PeekMessage(&message, true)) {
    }
  }
  LResult Send(u32 message, WParam wParam) { return MainWindowProc(0, message, wParam, 0); }
};

TEST_F(MainWindowTest, RefusesScreenSaverAndSuspend) {
  EXPECT_EQ(Send(kMessageSysCommand, kSysCommandScreenSave), 1);
  EXPECT_EQ(Send(kMessagePowerBroadcast, kPowerQuerySuspend), kBroadcastQueryDeny);
  EXPECT_EQ(Send(kMessagePowerBroadcast, 7), 0);
}

// Until a running game has a menu to ask from, its window's close ends the program at once,
// as in the front end.
TEST_F(MainWindowTest, CloseQuitsInTheFrontEndAndInARunningGame) {
  for (i32 mode : {kGameModeSinglePlayer, kGameModeCampaign, kGameModeFrontEnd}) {
    SCOPED_TRACE(mode);
    loopTiming.quitMarker = 0;
    GameSession().gameMode = mode;
    EXPECT_EQ(Send(kMessageClose, 0), 0);
    EXPECT_EQ(loopTiming.quitMarker.load(), kQuitMarker);
    EXPECT_FALSE(IsQuitRequestPending());
  }
}

TEST_F(MainWindowTest, FocusLossPausesSinglePlayerGamesOnly) {
  struct Case {
    i32 mode;
    bool pauses;
  };
  for (const Case& c :
       {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}, Case{4, false}}) {
    GameSession().gameMode = c.mode;
    Send(kMessageActivate, kActivateInactive);
    EXPECT_EQ(!IsRunSignalled(), c.pauses) << "mode " << c.mode;
    // The sound waits for the frame, which holds the frame semaphore.
    EXPECT_FALSE(IsSoundPaused()) << "mode " << c.mode;
    ApplyFocusSoundPause();
    EXPECT_EQ(IsSoundPaused(), c.pauses) << "mode " << c.mode;
    Send(kMessageActivate, kActivateActive);
    EXPECT_TRUE(IsRunSignalled()) << "mode " << c.mode;
    ApplyFocusSoundPause();
    EXPECT_FALSE(IsSoundPaused()) << "mode " << c.mode;
  }
}

TEST_F(MainWindowTest, RegainingFocusKeepsAUserPause) {
  GameSession().gameMode = kGameModeCampaign;
  ASSERT_EQ(SetLogicPaused(true), 1);
  loopTiming.restartTickTiming = 0;
  Send(kMessageActivate, kActivateInactive);
  Send(kMessageActivate, kActivateActive);
  EXPECT_FALSE(IsRunSignalled());
  EXPECT_EQ(SetLogicPaused(true), 0);
  EXPECT_EQ(SetLogicPaused(false), 1);
  EXPECT_EQ(loopTiming.restartTickTiming.load(), 1u);
}

TEST_F(MainWindowTest, WindowedPlacement) {
  ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
  ShowMainWindow(kShowNormal);
  MakeMainWindowWindowed();
  Rect outer;
  ASSERT_TRUE(GetWindowRect(mainWindow, &outer));
  EXPECT_EQ(outer, (Rect{5, 5, 645, 485 + CaptionHeight()}));
  EXPECT_NE(GetWindowStyle(mainWindow) & kStyleCaption, 0u);
  RemoveMainWindowCaption();
  EXPECT_EQ(GetWindowStyle(mainWindow) & kStyleCaption, 0u);
  SetMainWindowPosition(20, 30);
  ASSERT_TRUE(GetWindowRect(mainWindow, &outer));
  EXPECT_EQ(outer, (Rect{20, 30, 660, 510}));
}

// A window the desktop holds with its caption keeps it; one as tall as the desktop would have
// its bottom rows under the screen's edge, so it stands captionless at the desktop's corner.
TEST_F(MainWindowTest, AClientAsLargeAsTheDesktopLosesItsCaption) {
  struct Case {
    const char* desktop;
    i32 width, height;
    bool captioned;
  };
  const char* const kept = getenv("ORVANTA_HEADLESS_DISPLAY");
  const std::string before = kept != nullptr ? kept : "";
  for (const Case& c : {Case{"1280x1024", 1024, 768, true}, Case{"1024x768", 1024, 768, false},
                        Case{"1024x780", 1024, 768, false}, Case{"1024x800", 1024, 768, true},
                        Case{"1280x1024", 1280, 1024, false}, Case{"800x600", 1024, 768, false}}) {
    SCOPED_TRACE(std::string(c.desktop) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    setenv("ORVANTA_HEADLESS_DISPLAY", c.desktop, 1);
    ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
    MakeMainWindowWindowed();
    ResizeMainWindowClient(c.width, c.height);
    EXPECT_EQ((GetWindowStyle(mainWindow) & kStyleCaption) != 0, c.captioned);
    Rect client;
    ASSERT_TRUE(GetClientRect(mainWindow, &client));
    EXPECT_EQ(client.Width(), c.width);
    EXPECT_EQ(client.Height(), c.height);
    Rect outer;
    ASSERT_TRUE(GetWindowRect(mainWindow, &outer));
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.Height(), c.height + (c.captioned ? CaptionHeight() : 0));
  }
  if (kept != nullptr) setenv("ORVANTA_HEADLESS_DISPLAY", before.c_str(), 1);
  else unsetenv("ORVANTA_HEADLESS_DISPLAY");
}

}  // namespace
