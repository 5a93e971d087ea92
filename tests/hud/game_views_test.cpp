// The game views: three views with a camera each per world, the worlds they show when world 0 is
// missing, the camera indices kept right as worlds come and go, world switching under the switch
// mask, swapping, hiding, and the pause that only single-player modes take.
#include "hud/game_views.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/interface_manager.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "support/scoped_service.h"
#include "ui/ui_game.h"

namespace {

class CViewSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  u32 WorldSwitchMask() override { return mask; }
  i32 mode = 1;
  u32 mask = 15;
};

class CWithInterface : public IUiGame {
 public:
  bool HasGameInterface() override { return present; }
  bool present = false;
};

class CPauseShell : public IInterfaceShell {
 public:
  bool SetLogicPaused(bool pause) override {
    ++calls;
    return pause != paused ? (paused = pause, true) : false;
  }
  bool paused = false;
  i32 calls = 0;
};

class GameViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(800, 600);
    InterfaceState = kDefaultInterfaceState;
  }
  void TearDown() override {
    BuildGameViews(4);
    CCamera::InitCameras();
    for (CLevel*& level : levels) {
      for (CLevel*& slot : worlds)
        if (slot == level) slot = nullptr;
      delete level;
      level = nullptr;
    }
    currentWorld = nullptr;
    InterfaceState = kDefaultInterfaceState;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  void MakeWorlds(std::initializer_list<i32> indices) {
    for (i32 i : indices) {
      levels[i] = new CLevel;
      levels[i]->rect = {i * 64, 0, i * 64 + 64, 64};
      worlds[i] = levels[i];
    }
  }
  void Build() {
    BuildGameViews(1);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
    LayoutGameViews();
  }
  static i32 Shown(i32 view) { return GetGameView(view)->currentWorld; }

  CLevel* levels[4] = {};
  CViewSession session;
  CWithInterface game;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IUiGame> gameSlot{uiGame, game};
};

TEST_F(GameViewsTest, TwoWorldsGiveThreeViewsAndSixCamerasAtTheWorldsCentres) {
  MakeWorlds({0, 1});
  Build();
  ASSERT_EQ(CameraTable.GetSize(), 6);
  for (i32 n = 0; n < kGameViewCount; ++n) {
    ASSERT_NE(GetGameView(n), nullptr);
    EXPECT_EQ(Shown(n), 0);
    EXPECT_EQ(GetGameView(n)->cameras[0], n);
    EXPECT_EQ(GetGameView(n)->cameras[1], 3 + n);
  }
  EXPECT_EQ(ViewTable[0].enabled, 1);
  EXPECT_EQ(ViewTable[1].enabled, 0);  // secondary views off
  EXPECT_FLOAT_EQ(CameraTable[4].x, 96.0f);
  EXPECT_EQ(CameraTable[4].world, 1);
  EXPECT_EQ(CurrentViewIndex, 0);
  EXPECT_EQ(currentWorld, worlds[0]);
  // With bit 7 clear view 0 covers the screen (no bar yet) and the others nothing.
  EXPECT_EQ(ViewTable[0].right, 800);
  EXPECT_EQ(ViewTable[0].bottom, 600);
  EXPECT_EQ(GetGameViewRect(1).right, 0);
}

TEST_F(GameViewsTest, WithoutWorldZeroTheMainViewShowsThePlayersWorldAndTheOthersTheNext) {
  struct Case {
    std::initializer_list<i32> present;
    i32 current;  // the current world, -1 none
    u32 mask;
    i32 main, w1, w2;
  };
  const Case cases[] = {
      {{1, 2, 3}, 1, 15, 1, 2, 3},
      {{1, 2, 3}, 2, 15, 2, 3, 1},
      {{1, 2, 3}, 3, 15, 3, 1, 2},
      {{2, 3}, -1, 15, 2, 3, 2},   // no current world: the first present; view 2 wraps to world 2, as world 1 is missing
      {{1, 2, 3}, 1, 0x3, 1, 1, 1},  // the mask forbids 2 and 3
  };
  game.present = true;
  for (const Case& c : cases) {
    MakeWorlds(c.present);
    currentWorld = c.current >= 0 ? worlds[c.current] : nullptr;
    session.mask = c.mask;
    Build();
    EXPECT_EQ(Shown(0), c.main);
    EXPECT_EQ(Shown(1), c.w1);
    EXPECT_EQ(Shown(2), c.w2);
    TearDown();
    SetUp();
  }
}

TEST_F(GameViewsTest, CameraIndicesShiftAsAWorldGoesAndAMissingWorldJoins) {
  MakeWorlds({0, 2});
  Build();
  RemoveWorldFromViews(worlds[0]);
  // The views showed world 0: they switch to world 2, which keeps cameras 0..2.
  ASSERT_EQ(CameraTable.GetSize(), 3);
  for (i32 n = 0; n < kGameViewCount; ++n) {
    EXPECT_EQ(Shown(n), 2);
    EXPECT_EQ(GetGameView(n)->cameras[0], -1);
    EXPECT_EQ(GetGameView(n)->cameras[2], n);
    EXPECT_EQ(GetGameView(n)->currentCamera, n);
  }
  EXPECT_EQ(ViewTable[0].camera, 0);
  AddWorldToViews(worlds[0]);
  AddWorldToViews(worlds[0]);  // once per world
  EXPECT_EQ(CameraTable.GetSize(), 6);
  EXPECT_EQ(Shown(0), 2);
}

TEST_F(GameViewsTest, SwitchingObeysTheMaskAndSwappingTwiceRestores) {
  MakeWorlds({0, 1, 2});
  InterfaceState |= kStateSecondaryViews;
  Build();
  EXPECT_EQ(SwitchViewToWorld(worlds[1], 1, 0), 1);
  EXPECT_EQ(Shown(1), 1);
  EXPECT_EQ(SwitchViewToWorld(worlds[1], 1, 0), 1);  // already shown
  EXPECT_EQ(SwitchViewToWorld(worlds[2], 2, 0), 1);
  session.mask = 0;
  for (CLevel* level : {worlds[0], worlds[1], worlds[2]}) EXPECT_EQ(SwitchViewToWorld(level, 0, 1), 0);
  CLevel outside;
  EXPECT_EQ(SwitchViewToWorld(&outside, 0, 1), 0);
  session.mask = 15;

  const i32 camera1 = GetGameView(1)->currentCamera, camera2 = GetGameView(2)->currentCamera;
  SwapViewWorlds(1, 2);
  EXPECT_EQ(Shown(1), 2);
  EXPECT_EQ(Shown(2), 1);
  EXPECT_EQ(GetGameView(1)->currentCamera, camera2);
  SwapViewWorlds(1, 2);
  EXPECT_EQ(Shown(1), 1);
  EXPECT_EQ(Shown(2), 2);
  EXPECT_EQ(GetGameView(1)->currentCamera, camera1);
  EXPECT_EQ(ViewTable[1].camera, camera1);
  SwapViewWorlds(1, 3);  // out of range: nothing
  EXPECT_EQ(Shown(1), 1);

  // The main view's world goes: it moves to the next allowed world.
  session.mask = 0x5;
  RemoveWorldFromViews(worlds[1]);
  EXPECT_EQ(Shown(1), 0);
}

// The current view cycles through the worlds the mask allows, round from the last; with no
// other world allowed nothing happens.
TEST_F(GameViewsTest, CyclingMovesTheCurrentViewToTheNextAllowedWorld) {
  MakeWorlds({0, 1, 3});
  Build();
  const struct {
    u32 mask;
    std::vector<i32> shown;
  } cases[] = {
      {15, {1, 3, 0, 1}},
      {0x9, {3, 0, 3}},  // world 1 is not allowed
      {0x1, {0, 0}},     // only the shown world: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    session.mask = 15;
    ASSERT_EQ(SwitchViewToWorld(worlds[0], 0, 1), 1);
    session.mask = c.mask;
    std::vector<i32> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      CycleViewWorld();
      shown.push_back(Shown(0));
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(GameViewsTest, HidingTwiceThenShowingOnceRestoresTheFirstCurrentView) {
  MakeWorlds({0});
  InterfaceState |= kStateSecondaryViews;
  Build();
  ASSERT_EQ(SelectGameView(1), 1);
  HideGameViews(1);
  EXPECT_EQ(ViewTable[0].enabled, 0);
  EXPECT_EQ(ViewTable[1].enabled, 0);
  SelectGameView(0);  // cannot: hidden views are not selectable
  HideGameViews(1);
  HideGameViews(0);
  EXPECT_EQ(CurrentViewIndex, 1);
  EXPECT_EQ(InterfaceState & kStateViewsHidden, 0u);
  EXPECT_EQ(ViewTable[0].enabled, 1);
  EXPECT_EQ(ViewTable[2].enabled, 1);
  HideGameViews(0);  // nothing recorded: nothing changes
  EXPECT_EQ(CurrentViewIndex, 1);
}

TEST_F(GameViewsTest, OnlySinglePlayerModesPause) {
  CPauseShell shell;
  testing_support::ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  session.mode = 2;
  EXPECT_FALSE(PauseGame(1));
  EXPECT_EQ(shell.calls, 0);
  session.mode = 1;
  EXPECT_TRUE(PauseGame(1));
  EXPECT_TRUE(IsPauseShown());
  EXPECT_TRUE(PauseGame(0));
}

TEST_F(GameViewsTest, TheFrontEndHasNoViews) {
  MakeWorlds({0});
  Build();
  BuildGameViews(4);
  CCamera::OnGameModeChange(4);
  EXPECT_EQ(GetGameView(0), nullptr);
  EXPECT_EQ(CameraTable.GetSize(), 0);
  EXPECT_EQ(CCamera::SelectView(0), 0);
}

}  // namespace
