// The game tick: the order of its calls, the tick flags and their periods, the mini-map
// steps, the editor's tick, the autosave timing and the time of day.
#include "app/game_tick.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/autosave.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "core/random.h"
#include "support/call_log.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "mesh/camera.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

using Log = std::vector<std::string>;

// Keeps the flags of every tick it sees.
class RecordingInterface : public testing_support::RecordedGameInterface {
 public:
  void Tick(u32 tickFlags) override {
    RecordedGameInterface::Tick(tickFlags);
    flags.push_back(tickFlags);
    worldSeen.push_back(currentWorld);
    banks.push_back(std::vector<u32>(randomBank, randomBank + kRandomStateCount));
  }
  std::vector<u32> flags;
  std::vector<CLevel*> worldSeen;
  std::vector<std::vector<u32>> banks;  // the random bank as the tick left it to the interface
};

// The mini-map shows a world for a viewer, through a window that is never put on screen. A
// removal from a cell of two objects leaves one pending cell, which the next update or whole
// repaint takes: what the tick did to the mini-map shows in the pending count.
class CShownMiniMap {
 public:
  explicit CShownMiniMap(CLevel* level) {
    level->SetRectangle(0, 0, 64, 64);
    EXPECT_EQ(viewer.Init(1, 0, 0, kPlayerHuman, 0, u""), 1);
    CMapView::SetWindow(&window);
    CMapView::SetWorld(level);
    CMapView::SetViewer(&viewer);
  }
  ~CShownMiniMap() {
    CMapView::Reset();
    CMapView::ClearWorld();
    CMapView::ClearViewer();
  }
  void QueueCell() {
    for (i32 present : {1, 1, 0}) CMapView::UpdateObject(0x10, 1, 0, 20, 20, 0, present);
    EXPECT_EQ(CMapView::PendingCount(), 1);
  }
  bool Pending() const { return CMapView::PendingCount() != 0; }

 private:
  CMapWindow window;
  CGlobalPlayer viewer;
};

class GameTickTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  void SetUp() override {
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
    GameSession().tickCounter = 0;
    GameSession().editorTickCounter = 0;
    GameSession().mapRepaintRequest = 0;
    useAutosave = 1;
    autosaveTime = 5;
    loopTiming.tickRate = 20;
    gameViews = CGameViewTable();
    GameSession().gameMode = kGameModeSinglePlayer;
    calllog::Enable(true);
  }
  void TearDown() override {
    calllog::Enable(false);
    gameViews = CGameViewTable();
    CameraTable.RemoveAll();
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
    calllog::Enable(false);
  }

  CLevel* AddLevel(i32 index) {
    worlds[index] = new CLevel;
    return worlds[index];
  }
  CGlobalPlayer* AddPlayer(i32 number) {
    auto* player = new CGlobalPlayer;
    EXPECT_EQ(player->Init(u16(1u << number), number, 0, kPlayerHuman, 0, u""), 1);
    globalPlayers[number] = player;
    return player;
  }
  // The local interface shows player's part in world index.
  RecordingInterface* AddInterface(CGlobalPlayer* player, i32 index) {
    auto* part = new CPlayer;
    part->globalPlayer = player;
    part->world = worlds[index];
    player->worldPlayers[index] = part;
    auto* gameInterface = new RecordingInterface;
    gameInterface->player = part;
    GameSession().localGameInterface = gameInterface;
    return gameInterface;
  }
  // The current view with its current and world cameras on world index.
  void ShowWorld(i32 index, bool withWorldCamera) {
    CameraTable.RemoveAll();
    const i32 camera = AddCamera();
    CameraTable[camera].world = index;
    view.currentCamera = camera;
    view.worldCamera = withWorldCamera ? camera : -1;
    gameViews.views[0] = &view;
    gameViews.current = 0;
  }

  CGameView view;
};

TEST_F(GameTickTest, RunsCampaignBudgetsPlayersWorldsAndInterfaceInOrder) {
  AddPlayer(7);
  CGlobalPlayer* three = AddPlayer(3);
  AddLevel(2);
  AddLevel(0);
  RecordingInterface* gameInterface = AddInterface(three, 2);
  // The next tick is the first autosave at 20 ticks and 5 minutes.
  GameSession().tickCounter = 5999;

  EXPECT_EQ(GameTick(0), 0);

  const Log expected = {"CampaignSaveTick",
                        "CampaignTick",
                        "AdvanceMovementBudgets",
                        "CGlobalPlayer::Tick 3",
                        "CGlobalPlayer::Tick 7",
                        "CLevel::Tick 0",
                        "CLevel::Tick 2",
                        "CGameInterface::Tick",
                        "Autosave"};
  EXPECT_EQ(calllog::Take(), expected);
  EXPECT_EQ(GameSession().tickCounter, 6000u);
  EXPECT_EQ(worlds[0]->tickCounter, 1u);
  EXPECT_EQ(worlds[2]->tickCounter, 1u);
  ASSERT_EQ(gameInterface->worldSeen.size(), 1u);
  EXPECT_EQ(gameInterface->worldSeen[0], worlds[2]);
  EXPECT_EQ(currentWorld, worlds[2]);
}

TEST_F(GameTickTest, EachPlayerTicksItsComputerPlayerInEveryWorld) {
  CGlobalPlayer* player = AddPlayer(2);
  AddLevel(0);
  AddLevel(1);
  CAIPlayer* computers[2];
  for (i32 w = 0; w < 2; ++w) {
    auto* part = new CPlayer;
    part->Init(player);
    part->SetWorld(worlds[w], 0);
    computers[w] = new CAIPlayer(part);
    part->aiPlayer.Attach(computers[w]);
    player->worldPlayers[w] = part;
  }
  GameTick(0);
  GameTick(0);
  // The first update has run in both worlds.
  EXPECT_EQ(computers[0]->featureWord & kAIFirstUpdateBit, 0u);
  EXPECT_EQ(computers[1]->featureWord & kAIFirstUpdateBit, 0u);
}

TEST_F(GameTickTest, FlagBitsFollowTheirPeriodsAndKeepTheCallersBits) {
  CGlobalPlayer* player = AddPlayer(0);
  AddLevel(0);
  RecordingInterface* gameInterface = AddInterface(player, 0);
  const u32 ticks = 19 * 21 + 5;
  for (u32 i = 0; i < ticks; ++i) GameTick(i == 7 ? 8u : 0u);

  ASSERT_EQ(gameInterface->flags.size(), ticks);
  for (u32 n = 1; n <= ticks; ++n) {
    u32 expected = (n % 21 == 0 ? 2u : 0u) | (n % 19 == 0 ? 1u : 0u) | (n == 8 ? 8u : 0u);
    ASSERT_EQ(gameInterface->flags[n - 1], expected) << "tick " << n;
  }
}

TEST_F(GameTickTest, TickFlagsTable) {
  struct Case {
    u32 tick;
    bool repaint;
    u32 caller;
    u32 flags;
  };
  const Case cases[] = {
      {1, false, 0, 0},       {19, false, 0, 1}, {21, false, 0, 2},
      {399, false, 0, 3},     {0, false, 0, 3},  {20, true, 0, 7},
      {5, false, 0x10, 0x10}, {21, false, 2, 2}, {38, false, 4, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeTickFlags(c.tick, c.repaint, c.caller), c.flags) << "tick " << c.tick;
}

TEST_F(GameTickTest, PendingRepaintRaisesBitsZeroToTwoUntilAViewShowsALoadedWorld) {
  CGlobalPlayer* player = AddPlayer(1);
  CShownMiniMap map(AddLevel(1));
  RecordingInterface* gameInterface = AddInterface(player, 1);
  map.QueueCell();
  GameSession().RequestMapRepaint();
  GameTick(0);
  ShowWorld(3, true);  // a camera on an empty world slot does not count
  GameTick(0);
  EXPECT_EQ(GameSession().mapRepaintRequest, 1u);
  EXPECT_EQ(calllog::Take().back(), "CGameInterface::Tick");
  EXPECT_TRUE(map.Pending());

  ShowWorld(1, false);
  GameTick(0);
  EXPECT_EQ(GameSession().mapRepaintRequest, 0u);
  EXPECT_FALSE(map.Pending());  // the whole repaint took it
  GameTick(0);

  ASSERT_EQ(gameInterface->flags.size(), 4u);
  EXPECT_EQ(gameInterface->flags[0], 7u);
  EXPECT_EQ(gameInterface->flags[1], 7u);
  EXPECT_EQ(gameInterface->flags[2], 7u);
  EXPECT_EQ(gameInterface->flags[3], 0u);
}

TEST_F(GameTickTest, MiniMapUpdatesOnEveryEleventhTickWithAWorldCamera) {
  CShownMiniMap map(AddLevel(0));
  ShowWorld(0, true);
  std::vector<u32> updates;
  for (u32 n = 1; n <= 33; ++n) {
    map.QueueCell();
    GameTick(0);
    if (!map.Pending()) updates.push_back(n);
  }
  EXPECT_EQ(updates, (std::vector<u32>{11, 22, 33}));
}

TEST_F(GameTickTest, TheViewedWorldBecomesCurrentOnlyWithAWorldCamera) {
  CGlobalPlayer* player = AddPlayer(0);
  AddLevel(0);
  AddLevel(2);
  AddInterface(player, 0);
  ShowWorld(2, true);
  GameTick(0);
  EXPECT_EQ(currentWorld, worlds[2]);
  ShowWorld(2, false);
  GameTick(0);
  EXPECT_EQ(currentWorld, nullptr);
  gameViews.views[0] = nullptr;
  GameTick(0);
  EXPECT_EQ(currentWorld, worlds[0]);  // left as the interface step set it
}

TEST_F(GameTickTest, EditorTicksOnlyTheInterfaceAndTheMiniMap) {
  CGlobalPlayer* player = AddPlayer(0);
  CShownMiniMap map(AddLevel(0));
  RecordingInterface* gameInterface = AddInterface(player, 0);
  map.QueueCell();
  GameSession().gameMode = kGameModeEditor;
  GameSession().tickCounter = 0x2000;
  GameSession().editorTickCounter = 0;
  for (i32 i = 0; i < 11; ++i) GameTick(0);

  EXPECT_EQ(calllog::Take(), Log(11, "CGameInterface::Tick"));
  EXPECT_FALSE(map.Pending());
  EXPECT_EQ(GameSession().editorTickCounter, 11u);
  EXPECT_EQ(GameSession().tickCounter, 0x2000u);
  EXPECT_EQ(worlds[0]->tickCounter, 0u);
  EXPECT_EQ(gameInterface->flags.size(), 11u);
}

TEST_F(GameTickTest, FrontEndAndStartUpTickNothing) {
  AddPlayer(0);
  AddLevel(0);
  for (i32 mode : {kGameModeFrontEnd, kGameModeStartup}) {
    GameSession().gameMode = mode;
    GameTick(0);
    EXPECT_TRUE(calllog::Take().empty()) << "mode " << mode;
  }
  EXPECT_EQ(GameSession().tickCounter, 0u);
}

TEST_F(GameTickTest, AutosaveComesOnMultiplesOfRateTimesMinutesTimesSixty) {
  struct Case {
    u32 rate;
    i32 minutes;
    i32 use;
    u32 counterBefore;
    bool saves;
  };
  const Case cases[] = {
      {20, 5, 1, 5999, true},
      {20, 5, 1, 11999, true},
      {20, 5, 1, 6000, false},
      {20, 5, 0, 5999, false},
      {20, 0, 1, 5999, false},
      {20, 0, 1, 0xFFFFFFFF, false},
      {50, 1, 1, 2999, true},
      {5, 2, 1, 599, true},
      {5, 2, 1, 1198, false},
      // 16 x 2^28 x 60 wraps to 0: no autosave and no division by zero.
      {16, 1 << 28, 1, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    loopTiming.tickRate = c.rate;
    autosaveTime = c.minutes;
    useAutosave = c.use;
    GameSession().tickCounter = c.counterBefore;
    GameTick(0);
    const Log log = calllog::Take();
    const bool saved = !log.empty() && log.back() == "Autosave";
    EXPECT_EQ(saved, c.saves) << c.rate << " x " << c.minutes << " at " << c.counterBefore + 1;
  }
}

TEST_F(GameTickTest, AutosaveRefusesMultiplayerEditorAndAHeldBackComputerPlayer) {
  struct Case {
    i32 mode;
    bool computer;
    u32 stateFlags;
    bool saves;
  };
  const Case cases[] = {
      {kGameModeCampaign, false, 0, true},     {kGameModeSinglePlayer, false, 0, true},
      {kGameModeSinglePlayer, true, 0, false}, {kGameModeSinglePlayer, true, 1, true},
      {kGameModeCampaign, true, 0, true},      {kGameModeMultiplayer, false, 0, false},
      {kGameModeEditor, false, 0, false},
  };
  CGlobalPlayer* player = AddPlayer(0);
  AddLevel(0);
  AddInterface(player, 0);
  CPlayer* local = GameSession().localGameInterface->player;
  for (const Case& c : cases) {
    local->aiPlayer.Release();
    if (c.computer) {
      auto* computer = new CAIPlayer;
      computer->featureWord = c.stateFlags;
      local->aiPlayer.Attach(computer);
    }
    GameSession().gameMode = c.mode;
    calllog::Take();
    Autosave();
    const Log log = calllog::Take();
    EXPECT_EQ(!log.empty(), c.saves) << "mode " << c.mode << " computer " << c.computer;
  }
}

TEST_F(GameTickTest, SetTimeOfDayMovesToTheTargetOrTheNextDay) {
  struct Case {
    u32 before;
    i32 value;
    u32 after;
  };
  const Case cases[] = {
      {0x1800, 100, 6400},            // later today
      {0x1800, 10, 16384 + 640},      // earlier: the next day
      {0x1800, 96, 16384 + 6144},     // the present moment: a full day on
      {3 * 16384 + 5, 0, 4 * 16384},  // midnight is never later than now
      {2 * 16384 + 100, 255, 2 * 16384 + 16320},
  };
  for (const Case& c : cases) {
    GameSession().tickCounter = c.before;
    GameSession().SetTimeOfDay(c.value);
    EXPECT_EQ(GameSession().tickCounter, c.after) << c.before << " to " << c.value;
  }
}

// A save does not hold the random bank: each tick sets the states the game draws from by its
// own number, so a loaded game draws what the unsaved one drew whatever the bank held at the
// load. The editor's state and the unused ones are left alone.
TEST_F(GameTickTest, EachTickDrawsFromStatesSetByItsNumberAlone) {
  CGlobalPlayer* player = AddPlayer(0);
  AddLevel(0);
  RecordingInterface* recorder = AddInterface(player, 0);
  const u32 start = GameSession().tickCounter;
  for (u32 seed : {1u, 77u}) {
    SeedRandomBank(seed);
    const u32 editor = randomBank[kRandomEditor], unused = randomBank[5];
    GameSession().tickCounter = start;
    GameTick(0);
    GameTick(0);
    EXPECT_EQ(randomBank[kRandomEditor], editor);
    EXPECT_EQ(randomBank[5], unused);
  }
  ASSERT_EQ(recorder->banks.size(), 4u);
  for (i32 id : {kRandomGame, kRandomEffects, kRandomHumans, kRandomVariants}) {
    EXPECT_EQ(recorder->banks[0][id], recorder->banks[2][id]) << id;
    EXPECT_EQ(recorder->banks[1][id], recorder->banks[3][id]) << id;
    EXPECT_NE(recorder->banks[0][id], recorder->banks[1][id]) << id;
  }
  EXPECT_NE(recorder->banks[0][kRandomGame], recorder->banks[0][kRandomVariants]);
}

}  // namespace
