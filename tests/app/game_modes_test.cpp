// Mode switches: the logic thread runs exactly below mode 4, the tick counter presets, the
// resumed game, the tear-down order and what it forgets, and the first frame that leaves
// start-up.
#include "app/game_modes.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "support/call_log.h"
#include "hud/briefing_dialog.h"
#include "hud/interface_manager.h"
#include "objects/map_object.h"
#include "objects/object_ids.h"
#include "objects/owned_object_target_search.h"
#include "humans/human_animation.h"
#include "humans/human_type_cache.h"
#include "ui/dialog.h"
#include "ui/resource_table.h"
#include "ui/ui_manager.h"

namespace {

using Log = std::vector<std::string>;

// Callers switch modes inside a frame or a tick, holding the frame semaphore.
void SwitchHeld(i32 mode) {
  // The wait has no time limit, so a test must not call this while it already holds the semaphore
  // itself. Tests that check something before a tick can run take the semaphore by hand and call
  // SetGameMode or ResetGameForMode directly.
  FrameSemaphore().Wait(platform::kInfinite);
  SetGameMode(mode);
  FrameSemaphore().Release();
}

// Keeps the order and the repeats of the log and drops only entries that are not in names.
// Comparing the result with names therefore checks that each listed call came exactly once and in
// that order, whatever other calls lie between.
Log Only(const Log& log, const Log& names) {
  Log kept;
  for (const std::string& entry : log) {
    if (std::find(names.begin(), names.end(), entry) != names.end()) kept.push_back(entry);
  }
  return kept;
}

class GameModesTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  void SetUp() override {
    ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
    // The mode is written straight into the session, so no switch runs and no call is made before
    // the test begins.
    GameSession().gameMode = kGameModeFrontEnd;
  }
  void TearDown() override {
    // A test may end in a mode below 4 with the logic thread running. This real switch stops the
    // thread before the recorded subsystems are destroyed.
    SwitchHeld(kGameModeFrontEnd);
    calllog::Enable(false);
  }
};

TEST_F(GameModesTest, LogicThreadRunsExactlyBelowModeFour) {
  for (i32 mode : {0, 1, 2, 3, 5}) {
    // Going back to the front end first makes each switch start from a stopped thread, so a thread
    // left over from the previous mode cannot satisfy the check.
    SwitchHeld(kGameModeFrontEnd);
    SwitchHeld(mode);
    EXPECT_EQ(GameSession().gameMode.load(), mode);
    EXPECT_EQ(IsLogicThreadRunning(), mode < kGameModeFrontEnd) << "mode " << mode;
  }
  SwitchHeld(kGameModeFrontEnd);
  EXPECT_FALSE(IsLogicThreadRunning());
}

TEST_F(GameModesTest, TickCounterPresetAndResumedGame) {
  struct Case {
    i32 mode;
    u32 preset;
  };
  // With the day of 16384 ticks that SetTimeOfDay counts in, 0x1800 (6144) is three eighths of a
  // day and 0x2000 (8192) is half a day.
  for (const Case& c : {Case{3, 0x2000}, Case{0, 0x1800}, Case{1, 0x1800}, Case{2, 0x1800}}) {
    SwitchHeld(kGameModeFrontEnd);
    // 77 is neither preset, so a switch that left the counter alone would be noticed.
    GameSession().tickCounter = 77;
    SetLogicPaused(true);
    // The pause must have cleared the run signal here, or the check after the switch would not
    // show that the mode change resumed the game.
    ASSERT_FALSE(IsRunSignalled());
    FrameSemaphore().Wait(platform::kInfinite);  // no tick may run before the check
    SetGameMode(c.mode);
    EXPECT_EQ(GameSession().tickCounter, c.preset) << "mode " << c.mode;
    EXPECT_TRUE(IsRunSignalled()) << "mode " << c.mode;
    FrameSemaphore().Release();
  }
}

TEST_F(GameModesTest, CatchUpDeadlineFollowsTheMode) {
  SwitchHeld(kGameModeMultiplayer);
  // The deadline is kept in clock ticks, not milliseconds: 1000 ms in multiplayer and 200 ms in
  // the front end. At 1000 clock ticks per ms that would be 1000000 against 200000.
  EXPECT_EQ(loopTiming.catchUpDeadline.load(), loopTiming.clockTicksPerMs.load() * 1000);
  SwitchHeld(kGameModeFrontEnd);
  EXPECT_EQ(loopTiming.catchUpDeadline.load(), loopTiming.clockTicksPerMs.load() * 200);
}

TEST_F(GameModesTest, SameModeDoesNothingButResetTearsDownAgain) {
  calllog::Enable(true);
  // SetUp already left the session in this mode, so SetGameMode returns without a logged call.
  // ResetGameForMode makes no such comparison, which the second half of the test relies on.
  SwitchHeld(kGameModeFrontEnd);
  EXPECT_TRUE(calllog::Take().empty());

  FrameSemaphore().Wait(platform::kInfinite);
  EXPECT_EQ(ResetGameForMode(kGameModeFrontEnd), 0);  // the thread was already stopped
  FrameSemaphore().Release();
  const Log log = calllog::Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "TearDownGame"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "CreateGameViews"), 1);
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
}

TEST_F(GameModesTest, FrontEndSwitchOrder) {
  // The campaign is entered before the log is enabled, so the log holds only the calls of the
  // switch back.
  SwitchHeld(kGameModeCampaign);
  calllog::Enable(true);
  SwitchHeld(kGameModeFrontEnd);
  const Log expected = {"TearDownGame",           "SavePlayerProfile",
                        "CloseStatisticsScreen",  "CloseMissionScreen",
                        "CloseCutscene",          "EndCampaign",
                        "CreateGameViews",        "CCamera::OnGameModeChange",
                        "CMesh::ReleaseMeshList", "CWavePack::ReleaseAll",
                        "ReleaseSurfaceTextures", "ReleaseEngineTextureTable"};
  EXPECT_EQ(Only(calllog::Take(), expected), expected);
  EXPECT_EQ(GetInterfaceMode(), kGameModeFrontEnd);
}

TEST_F(GameModesTest, TearDownReleasesTheRegisteredObjects) {
  for (i32 mode : {kGameModeFrontEnd, kGameModeStartup}) {
    CMapObject* object = new CMapObject;
    InsertObjectId(42, object);
    // One reference belongs to the test and one to the id table. The test's own keeps the object
    // alive through the tear-down, so its count can still be read afterwards and must then be
    // released by hand.
    ASSERT_EQ(object->GetRefCount(), 2u);
    FrameSemaphore().Wait(platform::kInfinite);
    ResetGameForMode(mode);
    FrameSemaphore().Release();
    EXPECT_EQ(FindObjectById(42), nullptr) << "mode " << mode;
    EXPECT_EQ(ObjectIdTableSize(), 0u) << "mode " << mode;
    EXPECT_EQ(object->GetRefCount(), 1u) << "mode " << mode;
    object->Release();
  }
}

TEST_F(GameModesTest, TearDownLetsGoOfTheCollectedTargets) {
  CMapObject* object = new CMapObject;
  CTargetEntry entry;
  entry.object.Reset(object);
  // Moving hands the entry's reference to the list. A copy would leave a second one in the local
  // entry, and the count after the tear-down would be 2 instead of 1.
  targetList.Add(std::move(entry));
  FrameSemaphore().Wait(platform::kInfinite);
  ResetGameForMode(kGameModeFrontEnd);
  FrameSemaphore().Release();
  EXPECT_EQ(targetList.GetSize(), 0);
  EXPECT_EQ(object->GetRefCount(), 1u);
  object->Release();
}

TEST_F(GameModesTest, EditorKeepsTheCachesAndSkipsTheTearDown) {
  calllog::Enable(true);
  SwitchHeld(kGameModeEditor);
  const Log log = calllog::Take();
  for (const char* name : {"TearDownGame", "CMesh::ReleaseMeshList", "CWavePack::ReleaseAll"}) {
    EXPECT_EQ(std::count(log.begin(), log.end(), name), 0) << name;
  }
}

TEST_F(GameModesTest, OnlyTheStartUpModeLeavesForTheFrontEndAtASceneBegun) {
  // Set directly, so that the switch to the front end below can only come from OnSceneBegun.
  GameSession().gameMode = kGameModeStartup;
  OnSceneBegun();
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
  SwitchHeld(kGameModeSinglePlayer);
  // In single player the logic thread runs, so the semaphore keeps its ticks out during the call.
  FrameSemaphore().Wait(platform::kInfinite);
  OnSceneBegun();
  FrameSemaphore().Release();
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeSinglePlayer);
}

// A new game computes the humans' muzzle offsets from its own records and meshes.
TEST_F(GameModesTest, EachModeChangeEmptiesTheHumansMuzzleOffsets) {
  // Starting from the front end, each of the three steps is a real change of mode. The count of 1
  // before each switch also depends on the previous switch having emptied the cache.
  for (i32 mode : {kGameModeSinglePlayer, kGameModeFrontEnd, kGameModeEditor}) {
    CGeneric soldier;
    soldier.recordId = 7;
    LookUpHumanType(soldier, CAnimationRecord{});
    ASSERT_EQ(GetHumanTypeCacheCount(), 1);
    SwitchHeld(mode);
    EXPECT_EQ(GetHumanTypeCacheCount(), 0) << "mode " << mode;
  }
}

// A mission's script asks for its briefing, which the next frame opens. A game torn down before
// that frame takes the request with it: the next mode's first frame opens no briefing over the
// front end for a mission that is gone.
TEST_F(GameModesTest, ABriefingAskedForBeforeTheTearDownDoesNotOpenAfterIt) {
  RegisterProgramResources();  // the briefing's template
  const struct {
    const char* how;
    bool tornDown;
    i32 mode;
  } cases[] = {{"the frame comes first", false, 0},
               {"torn down for the front end", true, kGameModeFrontEnd},
               {"torn down for start-up", true, kGameModeStartup}};
  // The first case proves that the request opens a briefing at all. Without it the two torn-down
  // cases would pass even if RequestBriefing did nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const i32 windows = CUIManager::GetWindowCount();
    RequestBriefing(1);
    if (c.tornDown) {
      FrameSemaphore().Wait(platform::kInfinite);
      ResetGameForMode(c.mode);
      FrameSemaphore().Release();
    }
    ShowRequestedBriefing();
    CDialog* briefing = OpenBriefingDialog();
    EXPECT_EQ(briefing != nullptr, !c.tornDown);
    EXPECT_EQ(CUIManager::GetWindowCount(), windows + (c.tornDown ? 0 : 1));
    // Closing the dialog brings the window count back, so the next case starts from the same
    // number and finds no briefing left open.
    if (briefing) briefing->EndDialog(-1);
    EXPECT_EQ(CUIManager::GetWindowCount(), windows);
  }
}

}  // namespace
