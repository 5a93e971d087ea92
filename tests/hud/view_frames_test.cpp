// The view frames and the interface's build: the two dividers placed on the seams of the
// secondary views' column (mirrored too), the views' rectangles between them, the buttons that
// swap the worlds the views show, the build that waits for the first game mode, the layout bits
// the options change, the window's close in a game and the front-end screen after a game.
#include "hud/view_frames.h"

#include <gtest/gtest.h>

#include <string>

#include "data_writers/skin_set_writer.h"
#include "frontend/front_end_state.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/front_end_stand_in.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/status_text.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"
#include "ui/button.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

constexpr i32 kFramesWidth = 640, kFramesHeight = 480;  // the skins' own size: no scaling

class CViewFrameSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = 1;
};

class CViewFrameShell : public IInterfaceShell {
 public:
  void RequestQuit() override { ++quits; }
  i32 quits = 0;
};

class ViewFramesTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetInterfaceScheme();
    SetUIScreenSize(kFramesWidth, kFramesHeight);
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(kFramesWidth, kFramesHeight);
    InterfaceState = kDefaultInterfaceState;
    PutSkinSet();
    files.Put("Interface\\Scheme.int", Text("Skins\n\nCursor\nCompass\nLights\n"));
    for (i32 w : {0, 1}) {
      levels[w].rect = {w * 64, 0, w * 64 + 64, 64};
      worlds[w] = &levels[w];
    }
  }
  void TearDown() override {
    IInterfaceManager().CreateGameViews(4, 0);
    DestroyInterfaceWindows(0);
    CCamera::InitCameras();
    for (CLevel*& slot : worlds) slot = nullptr;
    currentWorld = nullptr;
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    InterfaceState = kDefaultInterfaceState;
    frontEndState.store(0);
    IInterfaceManager().SetDisplayModeSize(0, 0);
    SetUIScreenSize(0, 0);
  }
  static fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }
  // Dialog, static and push-button skins; the dividers 16 pixels across, their buttons 16 x 16,
  // the column divider's knob 8 x 8.
  void PutSkinSet() {
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    files.Put("Interface\\Frame.tex");
    const struct {
      u16 number;
      u32 flags;
      i16 centre;
    } skins[] = {{0, 0, 24}, {2, 0, 24}, {3, 0, 24}, {30, 3, 8}, {31, 3, 8}, {32, 2, 8}, {33, 1, 8}, {34, 3, 0}};
    for (const auto& s : skins) {
      data_writers::SkinParts skin;
      skin.number = s.number;
      skin.flags = s.flags;
      skin.parts.push_back(data_writers::FramedPart(0, 0, 0, 0, 4, s.centre, s.centre, {u32(-1), u32(-1)}));
      set.skins.push_back(skin);
    }
    files.Put("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
  }
  // A game on worlds 0 and 1 with its windows, as the mode change builds it.
  void StartGame() {
    IInterfaceManager().CreateGameViews(1, 0);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
    ASSERT_EQ(BuildGameInterface(kFramesWidth, kFramesHeight, "Scheme", 0), 1);
  }
  static UIRect Rect(const CScreenRect& r) { return UIRect{r.left, r.top, r.right, r.bottom}; }
  static UIRect ItemRect(CDialog* frame, i32 id) {
    CUIElement* item = frame->GetItem(id);
    return item != nullptr ? item->rect : UIRect{};
  }

  testing_support::ScopedFixedGlyphs glyphs;
  fixture::TextureFiles files;
  CLevel levels[2];
  CViewFrameSession session;
  CViewFrameShell shell;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
};

// On 640 x 480 without a bar: the column divider centred on two thirds of the width (a third
// when mirrored), the row divider beside it towards the column, the views between them, each
// button centred in its half or in the row divider.
TEST_F(ViewFramesTest, TheDividersSplitTheScreenIntoTheMainViewAndTheColumn) {
  const struct {
    u32 layout;
    UIRect column, row, view0, view1, view2;
  } cases[] = {
      {0, {418, 0, 434, 480}, {434, 232, 647, 248}, {0, 0, 418, 480}, {434, 0, 640, 232}, {434, 248, 640, 480}},
      {kStateMirroredLayout,
       {205, 0, 221, 480}, {-8, 232, 205, 248}, {221, 0, 640, 480}, {0, 0, 205, 232}, {0, 248, 205, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    InterfaceState = (kDefaultInterfaceState & ~u32(kStateLayoutMask | kStateBarAtBottom)) | c.layout |
                     kStateSecondaryViews;
    StartGame();
    ASSERT_TRUE(ViewFrame1Window && ViewFrame2Window);
    EXPECT_EQ(ViewFrame1Window->rect, c.column);
    EXPECT_EQ(ViewFrame2Window->rect, c.row);
    EXPECT_EQ(Rect(GetGameViewRect(0)), c.view0);
    EXPECT_EQ(Rect(GetGameViewRect(1)), c.view1);
    EXPECT_EQ(Rect(GetGameViewRect(2)), c.view2);
    EXPECT_EQ(ViewTable[1].right, c.view1.right) << "the camera's viewport follows";
    const UIRect& col = c.column;
    EXPECT_EQ(ItemRect(ViewFrame1Window.Get(), kSwapFirstViewButton), (UIRect{col.left, 112, col.right, 128}));
    EXPECT_EQ(ItemRect(ViewFrame1Window.Get(), kSwapSecondViewButton), (UIRect{col.left, 352, col.right, 368}));
    EXPECT_EQ(ItemRect(ViewFrame1Window.Get(), -1), (UIRect{col.left + 4, 236, col.left + 12, 244}));
    const i32 buttonLeft = c.row.left + (c.row.Width() - 16) / 2;
    EXPECT_EQ(ItemRect(ViewFrame2Window.Get(), kSwapSecondaryViewsButton),
              (UIRect{buttonLeft, 232, buttonLeft + 16, 248}));
    EXPECT_EQ(ViewTable[1].enabled, 1);
    EXPECT_EQ(ViewTable[2].enabled, 1);
    EXPECT_FALSE(ViewFrame1Window->dialogState & kDialogHidden);
  }
}

// With the secondary views off the frames are made but hidden and view 0 takes the screen; the
// console's switch brings the column in and takes it out again.
TEST_F(ViewFramesTest, WithoutTheSecondaryViewsTheFramesHideAndTheMainViewTakesTheScreen) {
  StartGame();
  ASSERT_TRUE(ViewFrame1Window && ViewFrame2Window);
  EXPECT_TRUE(ViewFrame1Window->dialogState & kDialogHidden);
  EXPECT_TRUE(ViewFrame2Window->dialogState & kDialogHidden);
  EXPECT_EQ(Rect(GetGameViewRect(0)), (UIRect{0, 0, kFramesWidth, kFramesHeight}));
  EXPECT_EQ(GetGameViewRect(1).right, 0);
  EXPECT_EQ(ViewTable[1].enabled, 0);
  ShowSecondaryViews(1);
  EXPECT_EQ(GetGameViewRect(0).right, 418);
  EXPECT_EQ(ViewTable[2].enabled, 1);
  EXPECT_FALSE(ViewFrame2Window->dialogState & kDialogHidden);
  // A full-screen dialog hides all three; its end shows them again in the same column.
  HideGameViews(1);
  EXPECT_EQ(ViewTable[0].enabled + ViewTable[1].enabled + ViewTable[2].enabled, 0);
  HideGameViews(0);
  EXPECT_EQ(ViewTable[0].enabled + ViewTable[1].enabled + ViewTable[2].enabled, 3);
  EXPECT_EQ(GetGameViewRect(0).right, 418);
  ShowSecondaryViews(0);
  EXPECT_EQ(GetGameViewRect(0).right, kFramesWidth);
  EXPECT_EQ(ViewTable[1].enabled, 0);
}

// Each divider button reaches its swap through the frame's procedure: 8461 and 8462 trade the
// main view's world with view 1's or view 2's, 8460 trades the secondary views'.
TEST_F(ViewFramesTest, TheDividerButtonsSwapWhatTheViewsShow) {
  InterfaceState |= kStateSecondaryViews;
  StartGame();
  ASSERT_EQ(SwitchViewToWorld(worlds[1], 1, 0), 1);
  auto press = [](CDialog* frame, i32 id) {
    auto* button = static_cast<CButton*>(frame->GetItem(id));
    ASSERT_NE(button, nullptr);
    button->Notify(kDialogCommand, 0);
  };
  auto shown = [] { return std::to_string(GetGameView(0)->currentWorld) + std::to_string(GetGameView(1)->currentWorld) +
                           std::to_string(GetGameView(2)->currentWorld); };
  ASSERT_EQ(shown(), "010");
  press(ViewFrame1Window.Get(), kSwapFirstViewButton);
  EXPECT_EQ(shown(), "100");
  press(ViewFrame2Window.Get(), kSwapSecondaryViewsButton);
  EXPECT_EQ(shown(), "100");
  press(ViewFrame1Window.Get(), kSwapSecondViewButton);
  EXPECT_EQ(shown(), "001");
  press(ViewFrame2Window.Get(), kSwapSecondaryViewsButton);
  EXPECT_EQ(shown(), "010");
}

// The console's display mode puts the current view's camera on the underground layer (0) or
// the surface, and leaves the other views' cameras alone.
TEST_F(ViewFramesTest, TheDisplayModeChoosesTheCurrentViewsLayer) {
  StartGame();
  CCamera* main = CameraAt(GetGameView(0)->currentCamera);
  CCamera* other = CameraAt(GetGameView(1)->currentCamera);
  ASSERT_TRUE(main && other);
  SetViewDisplayMode(0);
  EXPECT_EQ(main->layer, 1);
  EXPECT_EQ(other->layer, 0);
  SetViewDisplayMode(2);
  EXPECT_EQ(main->layer, 0);
}

// A shown mini-map over the compass square's top corner pushes the square below it (above it in
// the other arrangement); a hidden one, or one elsewhere, leaves it at the view's top right.
TEST_F(ViewFramesTest, AShownMiniMapOverTheCompassPushesItAway) {
  StartGame();
  MiniMapWindow.Attach(new CDialog);
  ASSERT_TRUE(MiniMapWindow->Create(kStyleDialogFrame | kStyleAbsAlign, UIRect{500, 0, 640, 100}, GetSkin(0)));
  const struct {
    u32 bits;
    CScreenRect compass;
  } cases[] = {
      {0, {592, 0, 640, 48}},
      {kStateMiniMapShown, {592, 100, 640, 148}},
      {kStateMiniMapShown | 1, {592, -48, 640, 0}},
  };
  for (const auto& c : cases) {
    InterfaceState = (InterfaceState & ~u32(kStateMiniMapShown | kStateArrangementMask)) | c.bits;
    PlaceWorldIndicator(0);
    EXPECT_EQ(Rect(WorldIndicatorRect), Rect(c.compass)) << c.bits;
  }
  MiniMapWindow->Move(-500, 200);
  PlaceWorldIndicator(0);
  EXPECT_EQ(WorldIndicatorRect.top, 0) << "a mini-map elsewhere";
  MiniMapWindow.Release();
}

// Before the first game mode a build only takes the size: no window, the cursor not yet centred;
// the first mode's build makes the windows.
TEST_F(ViewFramesTest, ABuildBeforeTheFirstGameModeOnlyTakesTheSize) {
  { CInterfaceManager before; }  // a manager gone: the views wait for the first game mode again
  CInterfaceManager manager;
  InputCursorPos = CInputCursorPos{8, 8, 0};
  InterfaceState |= kStateInputLocked;
  EXPECT_EQ(BuildGameInterface(1024, 768, "Scheme", 0), 1);
  EXPECT_EQ(GetDisplayModeWidth(), 1024);
  EXPECT_EQ(GetInterfaceMode(), 5);
  EXPECT_FALSE(InterfaceState & kStateInputLocked);
  EXPECT_FALSE(ViewFrame1Window);
  EXPECT_EQ(GetSkin(33), nullptr) << "the scheme is not read yet";
  EXPECT_EQ(InputCursorPos.x, 8);
  IInterfaceManager().SetDisplayModeSize(kFramesWidth, kFramesHeight);
  StartGame();
  EXPECT_TRUE(ViewFrame1Window);
  EXPECT_FALSE(AreGameWindowsMissing());
  EXPECT_EQ(InputCursorPos.x, kFramesWidth / 2 * 8);
}

// The options' layout changes only bits 0-3 in the front end and builds nothing; in a game the
// windows follow it, as they follow the console's form.
TEST_F(ViewFramesTest, RelayoutChangesOnlyTheLayoutBitsInTheFrontEnd) {
  IInterfaceManager().CreateGameViews(4, 0);
  const u32 before = InterfaceState;
  RelayoutInterface(0, 1, 1);
  EXPECT_EQ(InterfaceState, (before & ~u32(kStateLayoutMask)) | 0x5u);
  EXPECT_FALSE(ViewFrame1Window);
  InterfaceState |= kStateSecondaryViews;
  StartGame();
  RelayoutInterface(1, 0, 0);
  EXPECT_EQ(InterfaceState & kStateLayoutMask, 0x8u);
  EXPECT_EQ(ViewFrame1Window->rect.left, 418) << "not mirrored";
  EXPECT_EQ(RebuildWithLayout(0x14), 1);
  EXPECT_EQ(InterfaceState & kStateLayoutMask, 0x4u);
  EXPECT_EQ(ViewFrame1Window->rect.left, 205) << "mirrored";
}

// Closing the window in a game ends it without a message and the return to the front end quits
// instead of building it; a game that asked to quit afterwards does the same.
TEST_F(ViewFramesTest, ClosingTheWindowInAGameQuitsAtTheReturnToTheFrontEnd) {
  StartGame();
  IInterfaceManager().RequestClose(1);
  EXPECT_EQ(GetMissionResultState(), kMissionEndedWithoutMessage);
  EXPECT_TRUE(IsQuitRequestPending());
  EXPECT_EQ(shell.quits, 0);
  session.mode = 4;
  IInterfaceManager().CreateGameViews(4, 1);
  EXPECT_EQ(shell.quits, 1);
  EXPECT_FALSE(IsQuitRequestPending());
  EXPECT_FALSE(ViewFrame1Window) << "the game windows are gone";
  EXPECT_FALSE(IsFrontEndStandInOpen());
  EXPECT_EQ(GetInterfaceMode(), 4);

  session.mode = 1;
  StartGame();
  RequestQuitAfterGame();
  session.mode = 4;
  IInterfaceManager().CreateGameViews(4, 1);
  EXPECT_EQ(shell.quits, 2);
  EXPECT_FALSE(IsFrontEndStandInOpen());
}

// The front-end screen remembered across a game: the first two screens stay, another screen
// goes back to its page's screen unless flag 0x10000 keeps it; an editor returns to screen 1.
TEST_F(ViewFramesTest, TheScreenAfterAGameFollowsThePageItWasOn) {
  const struct {
    u32 before;
    bool editor;
    u32 after;
  } cases[] = {
      {0x000000, false, 0x000000}, {0x000001, false, 0x000001}, {0x000005, false, 0x000003},
      {0x20FF07, false, 0x20FF04}, {0x000207, false, 0x000001}, {0x010207, false, 0x010207},
      {0x00FF0F, true, 0x000001},  {0x410000, true, 0x410001},
  };
  for (const auto& c : cases) {
    frontEndState.store(c.before);
    AdjustScreenCodeAfterGame(c.editor);
    EXPECT_EQ(frontEndState.load(), c.after) << std::hex << c.before;
  }
}

}  // namespace
