// The interface's frame on a headless window with scripted input: the camera pushed at the
// screen's edges, turned and tilted by a right drag, zoomed by the wheel and by keys, held at
// the fixed angle while rotation is disabled; the input lock, the release of a press that began
// in the view, the screenshot key; and the view laid out over the screen with the compass square.
#include "hud/frame_update.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "audio/menu_music.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_view_keys.h"
#include "hud/game_views.h"
#include "hud/shortcuts.h"
#include "hud/interface_manager.h"
#include "hud/music_countdown.h"
#include "hud/chat_entry.h"
#include "hud/side_panels.h"
#include "hud/status_text.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "mesh/camera_motion.h"
#include "mesh/camera_settings.h"
#include "platform/keyboard.h"
#include "support/active_window.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"

namespace {

using namespace platform;

class CGameRunning : public IUiGame {
 public:
  bool HasGameInterface() override { return true; }
  bool IsGamePaused() override { return paused; }
  u32 GameMode() override { return 1; }
  bool paused = false;
};

class CSinglePlayerGame : public ISessionState {
 public:
  i32 GameMode() override { return 1; }
};

class CFrameDispatch : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) override {
    return ::DispatchInputMessage(message, event, keyState);
  }
};

constexpr i32 kWidth = 640, kHeight = 480;

class FrameUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildDefaultCommandTable();  // the camera keys' bindings
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(kWidth, kHeight);
    level.rect = {0, 0, 128, 128};
    worlds[0] = &level;
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().CreateGameViews(1, 0);
    CCamera::OnGameModeChange(1);
    CCamera::SelectView(0);
    MouseScale = 8.0f;
    inputSystem->InitImeForWindow(display.window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
    MoveTo(kWidth / 2, kHeight / 2);
    Frame();
  }
  void TearDown() override {
    inputSystem->Stop();
    IInterfaceManager().CreateGameViews(4, 0);
    CCamera::InitCameras();
    worlds[0] = nullptr;
    currentWorld = nullptr;
    InterfaceState = kDefaultInterfaceState;
    MouseScale = 1.0f;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  // The input system counts relative motion; at scale 8 one count is one pixel.
  void MoveTo(i32 x, i32 y) {
    const i32 dx = x - InputCursorPos.x / 8, dy = y - InputCursorPos.y / 8;
    const MouseState mouse = GetMouseState();
    SimulateMouseMove(display.window, mouse.x + dx, mouse.y + dy);
  }
  void Frame() { UpdateInterfaceFrame(0); }
  CCamera& Camera() { return *ViewCamera(0); }

  testing_support::ActiveHeadlessWindow display{kWidth, kHeight, 10000};
  CGameRunning game;
  CFrameDispatch dispatch;
  CSinglePlayerGame session;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IUiGame> gameSlot{uiGame, game};
  testing_support::ScopedService<IInputDispatch> dispatchSlot{inputDispatch, dispatch};
  CLevel level;
};

TEST_F(FrameUpdateTest, TheEdgesPushTheViewAndOnlyTheVeryEdgeOfTheOtherAxisScalesIt) {
  struct Case {
    i32 x, y;
    float right, forward;  // the push, before the camera's force
  };
  const i32 e = kWidth / 8;
  const Case cases[] = {
      {0, kHeight / 2, -1.0f, 0.0f},
      {kWidth - 1, kHeight / 2, 1.0f, 0.0f},
      {e + 1, kHeight / 2, 0.0f, 0.0f},
      {kWidth / 2, kHeight / 2, 0.0f, 0.0f},
      // A corner: the edge pushes fully, the other axis's fraction scales the diagonal.
      {0, kHeight / 16, -1.0f, float(kHeight / 16 - kHeight / 8) / float(kHeight / 8)},
      // Inside the outer eighth but on no edge: nothing.
      {e / 2, kHeight / 2, 0.0f, 0.0f},
  };
  MouseScroll = 2.0f;
  for (const Case& c : cases) {
    Camera().scrollVelocityRight = Camera().scrollVelocityForward = 0.0f;
    MoveTo(c.x, c.y);
    Frame();
    EXPECT_FLOAT_EQ(Camera().scrollVelocityRight, Force * 2.0f * c.right) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(Camera().scrollVelocityForward, Force * 2.0f * c.forward) << c.x << "," << c.y;
  }
  MouseScroll = 1.0f;

  // Under the camera lock the edge pushes nothing.
  InterfaceState |= kStateCameraLocked;
  Camera().scrollVelocityRight = 0.0f;
  MoveTo(0, kHeight / 2);
  Frame();
  EXPECT_EQ(Camera().scrollVelocityRight, 0.0f);
}

TEST_F(FrameUpdateTest, ThirtyFramesAtTheLeftEdgeMoveTheViewLeft) {
  const float startX = Camera().x, startY = Camera().y;
  MoveTo(0, kHeight / 2);
  for (i32 frame = 0; frame < 30; ++frame) {
    Frame();
    SmoothCameras(1.0f);
  }
  std::printf("after 30 frames at x = 0 the target moved from %.3f to %.3f\n", startX, Camera().x);
  EXPECT_LT(Camera().x, startX - 1.0f);
  // Only across: the camera's own settling towards the world's limits moves it a little.
  EXPECT_NEAR(Camera().y, startY, 0.5f);
  EXPECT_EQ(Camera().scrollVelocityForward, 0.0f);
  EXPECT_EQ(InputCursorPos.x, 0);
}

TEST_F(FrameUpdateTest, ARightDragTurnsTheViewAndPutsThePointerBack) {
  MoveTo(300, 200);
  SimulateMouseButton(display.window, kVkRightButton, true);
  Frame();
  const float yaw = Camera().yaw;
  MoveTo(315, 200);
  Frame();
  // 15 pixels are a turn of 0.5, which the camera scales by 0.08.
  EXPECT_NEAR(Camera().yaw, yaw + 0.5f * 0.08f, 1e-5f);
  EXPECT_EQ(FrameCursorKind, kCursorRotateCamera);
  EXPECT_EQ(QueryGameViewCursor(), kCursorRotateCamera);
  EXPECT_EQ(InputCursorPos.x / 8, 300);

  // Only vertically: a tilt, no rotation cursor, the pointer back at the press point.
  const float pitch = Camera().requestedPitch, turned = Camera().yaw;
  MoveTo(300, 230);
  Frame();
  EXPECT_EQ(FrameCursorKind, kCursorOverNothing);
  EXPECT_FLOAT_EQ(Camera().yaw, turned);
  EXPECT_NE(Camera().requestedPitch, pitch);
  EXPECT_EQ(InputCursorPos.y / 8, 200);
  SimulateMouseButton(display.window, kVkRightButton, false);
  Frame();
}

TEST_F(FrameUpdateTest, WithRotationDisabledTheAngleIsHeldWhileZoomAndTiltAct) {
  InterfaceState |= kStateNoRotationAndZoom;
  Frame();
  EXPECT_FLOAT_EQ(Camera().yaw, FixedCameraAngle);
  SimulateKey(display.window, kVkDelete, true);  // rotate left
  Frame();
  EXPECT_FLOAT_EQ(Camera().yaw, FixedCameraAngle);
  SimulateKey(display.window, kVkDelete, false);
  MoveTo(300, 200);
  SimulateMouseButton(display.window, kVkRightButton, true);
  Frame();
  MoveTo(330, 200);
  Frame();
  EXPECT_FLOAT_EQ(Camera().yaw, FixedCameraAngle);
  EXPECT_EQ(FrameCursorKind, kCursorOverNothing);
  SimulateMouseButton(display.window, kVkRightButton, false);
  Frame();

  const float distance = Camera().distance;
  SimulateKey(display.window, kVkPrior, true);  // zoom out
  Frame();
  SimulateKey(display.window, kVkPrior, false);
  EXPECT_GT(Camera().distance, distance);
  const float pitch = Camera().requestedPitch;
  SimulateKey(display.window, kVkEnd, true);  // angle down
  Frame();
  SimulateKey(display.window, kVkEnd, false);
  Frame();
  EXPECT_NE(Camera().requestedPitch, pitch);
  EXPECT_FLOAT_EQ(Camera().yaw, FixedCameraAngle);
}

TEST_F(FrameUpdateTest, TheWheelZoomsByItsDeltaOverTheDivisor) {
  ZoomMax = 1000.0f;
  Camera().distance = 20.0f;
  const float distance = Camera().distance;
  SimulateMouseWheel(display.window, 120);
  Frame();
  EXPECT_NEAR(Camera().distance, distance + 120.0f / 36.0f, 1e-4f);
}

TEST_F(FrameUpdateTest, TheArrowKeysScrollAndPageKeysZoom) {
  Camera().scrollVelocityRight = 0.0f;
  SimulateKey(display.window, kVkLeft, true);
  Frame();
  EXPECT_FLOAT_EQ(Camera().scrollVelocityRight, -Force * KbdScroll);
  SimulateKey(display.window, kVkLeft, false);
  Frame();
  EXPECT_EQ(IsCommandKeyDown(kCommandCameraLeft), 0);
  const float distance = Camera().distance;
  SimulateKey(display.window, kVkNext, true);  // zoom in
  Frame();
  SimulateKey(display.window, kVkNext, false);
  EXPECT_LT(Camera().distance, distance);
}

TEST_F(FrameUpdateTest, TheInputLockSwallowsInputUnlessPaused) {
  InterfaceState |= kStateInputLocked;
  const CInputEvent wheel{{kWidth / 2, kHeight / 2, 120}, {}};
  EXPECT_EQ(DispatchInputMessage(kInputMouseWheel, wheel, 0), 0);
  EXPECT_EQ(QueryGameViewCursor(), 0);
  game.paused = true;
  EXPECT_EQ(DispatchInputMessage(kInputMouseWheel, wheel, 0), 1);
  game.paused = false;
}

// Under the script's camera lock the keys pressed over the view go nowhere, the camera's left key
// among them, but Enter still opens the chat entry.
TEST_F(FrameUpdateTest, UnderTheCameraLockOnlyEnterReachesTheView) {
  InterfaceState = kDefaultInterfaceState | kStateCameraLocked;
  Camera().scrollVelocityRight = 0.0f;
  SimulateKey(display.window, kVkLeft, true);
  Frame();
  EXPECT_EQ(Camera().scrollVelocityRight, 0.0f);
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  SimulateKey(display.window, kVkLeft, false);
  Frame();
  SimulateKey(display.window, kVkReturn, true);
  Frame();
  SimulateKey(display.window, kVkReturn, false);
  Frame();
  CUIElement* focus = CUIManager::GetFocus();
  while (focus != nullptr && !focus->IsDialog()) focus = focus->GetParent();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(static_cast<CDialog*>(focus)->procedure, &ChatDialogProc);
  CloseChatEntryOnDialog();
}

// Enter over the view opens the chat entry, which takes the keyboard; the keys then go to it.
TEST_F(FrameUpdateTest, EnterOverTheViewOpensTheChatEntry) {
  CInputEvent enter{};
  enter.key.keyCode = kKeyEnter;
  EXPECT_EQ(DispatchInputMessage(kInputKeyDown, enter, 0), 1);
  CUIElement* focus = CUIManager::GetFocus();
  while (focus != nullptr && !focus->IsDialog()) focus = focus->GetParent();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(static_cast<CDialog*>(focus)->procedure, &ChatDialogProc);
  CloseChatEntryOnDialog();
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
}

TEST_F(FrameUpdateTest, ALeftPressInTheViewIsReleasedWhereverTheCursorIs) {
  const CInputEvent press{{100, 100, 0x80}, {}};
  EXPECT_EQ(DispatchInputMessage(kInputLButtonDown, press, 0), 1);
  EXPECT_NE(ButtonPresses.left.z, kMapPosNoPress);
  // Outside every view now (the views are hidden from the camera's table).
  CCamera::SetViewFlag(0, 0);
  const CInputEvent release{{100, 100, 0}, {}};
  EXPECT_EQ(DispatchInputMessage(kInputLButtonUp, release, 0), 1);
  EXPECT_EQ(ButtonPresses.left.z, kMapPosNoPress);
  CCamera::SetViewFlag(0, 1);
}

TEST_F(FrameUpdateTest, PrintScreenIsTakenOnItsRelease) {
  CInputEvent key{};
  key.key.keyCode = kKeyPrintScreen;
  // The null device has no back buffer to write; the smoke run finds the file the real
  // window's frame gives.
  EXPECT_EQ(DispatchInputMessage(kInputKeyUp, key, 0), 1);
  EXPECT_EQ(LastInputKey, kKeyPrintScreen);
}

TEST_F(FrameUpdateTest, ViewZeroCoversTheScreenAndTheCompassSitsAtItsTopRight) {
  const CScreenRect view = GetGameViewRect(0);
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 0);
  EXPECT_EQ(view.right, kWidth);
  EXPECT_EQ(view.bottom, kHeight);
  EXPECT_EQ(ViewTable[0].right, kWidth);
  EXPECT_EQ(GetGameViewRect(1).right, 0);
  const i32 side = i32(float(kHeight) * 0.1f);
  EXPECT_EQ(WorldIndicatorRect.left, kWidth - side);
  EXPECT_EQ(WorldIndicatorRect.top, 0);
  EXPECT_EQ(WorldIndicatorRect.right, kWidth);
  EXPECT_EQ(WorldIndicatorRect.bottom, side);
  EXPECT_EQ(GameViewAtPoint(kWidth - 1, kHeight - 1), 0);
  EXPECT_EQ(GameViewAtPoint(kWidth, 0), -1);
}

// A screen's delayed music starts on the frame its countdown runs out, once; a new game mode
// cancels a countdown still running.
TEST_F(FrameUpdateTest, TheMusicCountdownStartsTheMenuMusicWhenItRunsOut) {
  ResetMenuMusic();
  SetMusicCountdown(2);
  Frame();
  EXPECT_EQ(GetMusicCountdown(), 1);
  EXPECT_EQ(MenuMusicRace(), -1);
  Frame();
  EXPECT_EQ(GetMusicCountdown(), 0);
  EXPECT_EQ(MenuMusicRace(), 0);
  ResetMenuMusic();
  Frame();
  EXPECT_EQ(MenuMusicRace(), -1) << "started once";
  SetMusicCountdown(5);
  IInterfaceManager().CreateGameViews(1, 0);
  EXPECT_EQ(GetMusicCountdown(), 0);
  ResetMenuMusic();
}

// A box queued in the frame that ends the game (the elimination of a person who gave the game
// up) shows over the front end the next frame; a game's start drops what the one before left.
TEST_F(FrameUpdateTest, BoxesQueuedAsAGameEndsShowOverTheFrontEndAndAStartDropsThem) {
  const struct {
    const char* how;
    i32 mode;
    i32 boxesShown;
  } cases[] = {
      {"the return to the front end", 4, 1},
      {"a game's start", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QueueScriptMessage(CWideString(u"North has been eliminated."));
    IInterfaceManager().CreateGameViews(c.mode, 0);
    const i32 windowsBefore = CUIManager::GetWindowCount();
    Frame();
    EXPECT_EQ(CUIManager::GetWindowCount() - windowsBefore, c.boxesShown);
    EXPECT_EQ(QueuedScriptMessageCount(), 0);
    CUIManager::Shutdown();
  }
}

}  // namespace
