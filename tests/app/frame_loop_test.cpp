// The frame loop: the first frame whose scene can be begun leaves start-up, the body's order,
// and the ways the loop ends.
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "support/call_log.h"
#include "support/listed_display_devices.h"
#include "support/scoped_service.h"
#include "platform/window.h"
#include "render/render_engine.h"
#include "render/world/frame_interface.h"

namespace {

using Log = std::vector<std::string>;

class FrameLoopTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  testing_support::ListedDisplayDevices displayDevices;
  void SetUp() override {
    ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
    ConnectShellServices();
    ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
    SetFramePacing(kMaxFrameRateLimit, 5);
    quitAfterFrames = 0;
    ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
    GameSession().gameMode = kGameModeStartup;
  }
  void TearDown() override {
    calllog::Enable(false);
    renderEngine->ReleaseEngineResources(1);
    loopTiming.quitMarker = 0;
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) {
    }
    GameSession().gameMode = kGameModeFrontEnd;
  }
  u64 lastUiStep = 0;
};

TEST_F(FrameLoopTest, FirstFrameWithASceneLeavesStartUp) {
  EXPECT_TRUE(RunFrame(&lastUiStep));
  // No device yet: the scene cannot begin.
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeStartup);
  EXPECT_EQ(platform::PresentCount(mainWindow), 0u);

  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  EXPECT_TRUE(RunFrame(&lastUiStep));
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);
  EXPECT_EQ(platform::PresentCount(mainWindow), 1u);
  EXPECT_FALSE(IsLogicThreadRunning());
  EXPECT_EQ(renderStateWords[1], -2);
}

TEST_F(FrameLoopTest, BodyOrderWithoutLogicThread) {
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  GameSession().gameMode = kGameModeFrontEnd;
  calllog::Enable(true);
  const u32 animationStep = FrameAnimationCounter;
  EXPECT_TRUE(RunFrame(&lastUiStep));
  const Log expected = {"NetworkFrameStep", "UpdateInterface", "SmoothCameras", "RenderFrame",
                        "UpdateSounds"};
  EXPECT_EQ(calllog::Take(), expected);
  EXPECT_EQ(FrameAnimationCounter, animationStep + 1);
}

TEST_F(FrameLoopTest, QuitRequestEndsAfterTheCurrentFrame) {
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  RequestQuit();
  calllog::Enable(true);
  EXPECT_FALSE(RunFrame(&lastUiStep));
  const Log log = calllog::Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "RenderFrame"), 0);  // the quit message first
  loopTiming.quitMarker = 0;

  // Set during a frame, the marker ends the loop once that frame is drawn.
  quitAfterFrames = 1;
  calllog::Enable(true);
  RunFrameLoop();
  const Log drawn = calllog::Take();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "RenderFrame"), 1);
  EXPECT_EQ(loopTiming.quitMarker.load(), kQuitMarker);
}

// A captured frame goes on only after a logic pass finished. The logic thread's start moves
// nextTickTime outside the semaphore; a frame that took that for a pass would be drawn (and
// captured) before the game moved. A stand-in plays the thread: its start, then one pass.
TEST_F(FrameLoopTest, ACapturedFrameWaitsForAFinishedLogicPass) {
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  GameSession().gameMode = kGameModeFrontEnd;
  SetCatchUpDisabled(true);
  StopEvent().Reset();
  RunEvent().Set();
  std::atomic<bool> passFinished{false};
  std::thread logic([&] {
    // The frame's body has begun once frameStartTime moved and is over once the semaphore is free.
    while (loopTiming.frameStartTime.load() == 0) std::this_thread::yield();
    FrameSemaphore().Wait(platform::kInfinite);
    FrameSemaphore().Release();
    loopTiming.nextTickTime = loopTiming.nextTickTime.load() + loopTiming.tickInterval.load();
    platform::Sleep(50);
    FrameSemaphore().Wait(platform::kInfinite);
    passFinished = true;
    loopTiming.logicPassesDone += 1;
    FrameSemaphore().Release();
  });
  const bool goesOn = RunFrame(&lastUiStep);
  const bool sawThePass = passFinished.load();
  logic.join();
  StopEvent().Set();
  EXPECT_TRUE(goesOn);
  EXPECT_TRUE(sawThePass) << "the frame went on when only the schedule moved";
}

// Notes whether the logic thread, whose network step uses the session, still ran at its close.
class CloseWatcher : public testing_support::RecordedNetSession {
 public:
  void CloseNetSession() override {
    logicRanAtClose = IsLogicThreadRunning();
    RecordedNetSession::CloseNetSession();
  }
  bool logicRanAtClose = true;
};

TEST_F(FrameLoopTest, LoopStopsTheLogicThreadAndClosesAMultiplayerSession) {
  CloseWatcher watcher;
  testing_support::ScopedService<INetSession> watched(netSession, watcher);
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  FrameSemaphore().Wait(platform::kInfinite);
  SetGameMode(kGameModeMultiplayer);
  FrameSemaphore().Release();
  ASSERT_TRUE(IsLogicThreadRunning());
  quitAfterFrames = 3;
  calllog::Enable(true);
  RunFrameLoop();
  EXPECT_FALSE(IsLogicThreadRunning());
  const Log log = calllog::Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "RenderFrame"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "CloseNetSession"), 1);
  EXPECT_FALSE(watcher.logicRanAtClose);
  FrameSemaphore().Wait(platform::kInfinite);
  SetGameMode(kGameModeFrontEnd);
  FrameSemaphore().Release();
}

}  // namespace
