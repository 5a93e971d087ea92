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

#include "app/frame_readers.h"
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
#include "render/frame_capture.h"
#include "support/shown_null_device.h"
#include "render/render_engine.h"
#include "render_world/frame_interface.h"

namespace {

using Log = std::vector<std::string>;

class FrameLoopTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  // A shown picture unless a test says otherwise.
  testing_support::ShownNullDevice device;
  testing_support::ListedDisplayDevices displayDevices;
  void SetUp() override {
    ForgetLoopInput();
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
  u64 RenderedFrames() {
    const Log log = calllog::Take();
    return u64(std::count(log.begin(), log.end(), "RenderFrame"));
  }
  u64 lastUiStep = 0;
};

// Also on a device whose picture nobody sees: the first scene is what leaves start-up.
TEST_F(FrameLoopTest, FirstFrameWithASceneLeavesStartUp) {
  device.Show(false);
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

// Where the picture reaches no screen, a frame runs its body but is drawn only for what reads
// the picture: a capture, a screenshot, or input, whose pointer picks through the drawn frame.
TEST_F(FrameLoopTest, AFrameNobodySeesIsDrawnOnlyForWhatReadsIt) {
  device.Show(false);
  ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
  GameSession().gameMode = kGameModeFrontEnd;
  calllog::Enable(true);
  const u32 animationStep = FrameAnimationCounter;
  EXPECT_TRUE(RunFrame(&lastUiStep));
  const Log unseen = calllog::Take();
  EXPECT_EQ(unseen, (Log{"NetworkFrameStep", "UpdateInterface", "SmoothCameras", "UpdateSounds"}));
  EXPECT_EQ(FrameAnimationCounter, animationStep + 1);

  frameCaptureState.frameAsked = 1;
  EXPECT_TRUE(RunFrame(&lastUiStep));
  EXPECT_EQ(RenderedFrames(), 1u) << "the screenshot's frame";
  EXPECT_EQ(frameCaptureState.frameAsked, 0u);
  EXPECT_TRUE(RunFrame(&lastUiStep));
  EXPECT_EQ(RenderedFrames(), 0u);

  platform::SimulateMouseMove(mainWindow, 40, 30);
  EXPECT_TRUE(RunFrame(&lastUiStep));
  EXPECT_TRUE(RunFrame(&lastUiStep));
  EXPECT_EQ(RenderedFrames(), 2u) << "the frames after the pointer moved";
}

TEST(FrameReadersTest, ADeviceNobodySeesDrawsOnlyForAReader) {
  struct {
    const char* name;
    CFrameReaders readers;
    bool read;
  } cases[] = {
      {"a shown device", {true, false, false, false, false, false}, true},
      {"nobody", {false, false, false, false, false, false}, false},
      {"a capture or a screenshot", {false, true, false, false, false, false}, true},
      {"a video playing", {false, false, true, false, false, false}, true},
      {"start-up", {false, false, false, true, false, false}, true},
      {"scripted input waiting", {false, false, false, false, true, false}, true},
      {"recent input", {false, false, false, false, false, true}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFrameRead(c.readers), c.read) << c.name;
}

// A captured frame goes on only after a logic pass finished. The logic thread's start moves
// nextTickTime outside the semaphore; a frame that took that for a pass would be drawn (and
// captured) before the game moved. A frame nobody sees follows the passes in the same way rather
// than running at the frame rate. A stand-in plays the thread: its start, then one pass.
TEST_F(FrameLoopTest, ACapturedOrUnseenFrameWaitsForAFinishedLogicPass) {
  struct {
    const char* name;
    bool captured;
  } cases[] = {{"captured", true}, {"unseen", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.Show(c.captured);
    ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
    GameSession().gameMode = kGameModeFrontEnd;
    SetCatchUpDisabled(c.captured);
    loopTiming.frameStartTime = 0;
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
      PassDoneEvent().Set();
    });
    const bool goesOn = RunFrame(&lastUiStep);
    const bool sawThePass = passFinished.load();
    logic.join();
    StopEvent().Set();
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(sawThePass) << "the frame went on when only the schedule moved";
    renderEngine->ReleaseEngineResources(1);
  }
  SetCatchUpDisabled(false);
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
