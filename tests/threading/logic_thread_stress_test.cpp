// The real frame loop beside the real logic thread in each mode that runs it, with console lines
// scheduled on every tick and window messages posted from a third thread, which also reads the
// translation table and the message log meanwhile. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "support/listed_display_devices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/frame_loop.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/main_window.h"
#include "app/service_directory.h"
#include "app/startup.h"
#include "core/console.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "platform/window.h"
#include "render/engine_settings.h"
#include "render/render_engine.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kRunPerMode = 600ms;
constexpr auto kPostInterval = 2ms;
// Only a guard: a loaded machine may take long to reach the scheduled line's tick.
constexpr auto kLongestWaitForTheLine = 120s;

void SetGameModeAsTheFrameDoes(i32 mode) {
  FrameSemaphore().Wait(platform::kInfinite);
  SetGameMode(mode);
  FrameSemaphore().Release();
}

void DrainQueue() {
  platform::WindowMessage message;
  while (platform::PeekMessage(&message, true)) {
  }
}

// Posts focus changes and mouse moves to the window every few milliseconds, reads the shared
// texts, and ends the frame loop through its quit marker once a console line has written its
// message and the loops have run on for a while after it.
void PostUntilQuit(platform::WindowHandle window) {
  const auto guard = std::chrono::steady_clock::now() + kLongestWaitForTheLine;
  auto end = guard;
  bool lineSeen = false;
  u32 round = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (!lineSeen && GetGameMessageCount() > 0) {
      lineSeen = true;
      end = std::min(guard, std::chrono::steady_clock::now() + kRunPerMode);
    }
    const bool active = round % 2 == 1;
    platform::PostMessage(window, platform::kMessageActivate,
                          active ? platform::kActivateActive : platform::kActivateInactive, 0);
    platform::PostMessage(window, platform::kMessageMouseMove, 0, platform::LParam(round % 640));
    const CWideString unknown = Translate("translateUnknownCommand");
    const CWideString newest = GetGameMessage(GetGameMessageCount() - 1);
    (void)unknown, (void)newest;
    ++round;
    std::this_thread::sleep_for(kPostInterval);
  }
  platform::PostMessage(window, platform::kMessageActivate, platform::kActivateActive, 0);
  std::this_thread::sleep_for(20ms);
  loopTiming.quitMarker = kQuitMarker;
}

class LogicThreadStress : public ::testing::Test {
 protected:
  testing_support::ListedDisplayDevices displayDevices;
  void SetUp() override {
    ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
    RegisterServices();
    ConnectShellServices();
    ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
    SetFramePacing(kMaxFrameRateLimit, 5);
    quitAfterFrames = 0;
    ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
    ASSERT_TRUE(renderEngine->LoadEngineResources(0, mainWindow));
    // The offsets as set by hand: the first frame must not pause for measuring them.
    textureCalibrationPending = 0;
    ResetConsole();
    ClearGameMessages();
    Console().SetOutputListener(ShowGameMessage, nullptr);
    GameSession().gameMode = kGameModeFrontEnd;
  }
  void TearDown() override {
    SetGameModeAsTheFrameDoes(kGameModeFrontEnd);
    SetLogicPaused(false);
    Console().ClearOutputListener();
    ResetConsole();
    ClearGameMessages();
    ClearTranslationTable();
    renderEngine->ReleaseEngineResources(1);
    loopTiming.quitMarker = 0;
    DrainQueue();
  }
};

TEST_F(LogicThreadStress, FrameLoopBesideTheLogicThreadInEveryModeThatRunsIt) {
  for (const i32 mode : {kGameModeCampaign, kGameModeSinglePlayer, kGameModeMultiplayer,
                         kGameModeEditor}) {
    SCOPED_TRACE(mode);
    SetGameModeAsTheFrameDoes(mode);
    ASSERT_TRUE(IsLogicThreadRunning());
    FrameSemaphore().Wait(platform::kInfinite);
    const i32 firstTick = Console().GetCurrentTick();
    ASSERT_EQ(ScheduleConsoleCommand(1, 1, 0, 1, "stressLineWithoutEntry"), 1);
    FrameSemaphore().Release();
    const u64 presented = platform::PresentCount(mainWindow);

    std::thread poster(PostUntilQuit, mainWindow);
    RunFrameLoop();
    poster.join();

    EXPECT_FALSE(IsLogicThreadRunning());
    EXPECT_GT(platform::PresentCount(mainWindow), presented);
    EXPECT_GT(Console().GetCurrentTick(), firstTick + 1);
    EXPECT_GT(GetGameMessageCount(), 0);
    loopTiming.quitMarker = 0;
    DrainQueue();
    SetLogicPaused(false);
    ApplyFocusSoundPause();
    SetGameModeAsTheFrameDoes(kGameModeFrontEnd);
    ResetConsole();
    Console().SetOutputListener(ShowGameMessage, nullptr);
  }
}

}  // namespace
