// The interface's frame in a running game with nothing to do: UpdateInterfaceFrame (the poll,
// the camera's mouse and key control over three views, the timers) against a bare input poll in
// the same iterations, on the headless window. The goal: 50 µs a frame and no allocation, counted by the
// allocator below.
#include <benchmark/benchmark.h>

#include <chrono>

#include "counting_allocator.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/frame_update.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "support/active_window.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"
#include "ui/ui_game.h"

namespace {

class CRunningGame : public ISessionState {
 public:
  i32 GameMode() override { return 1; }
};

class CGameShown : public IUiGame {
 public:
  bool HasGameInterface() override { return true; }
};

class CFrameDispatch : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32 message, const CInputEvent& event, u32 keyState) override {
    return ::DispatchInputMessage(message, event, keyState);
  }
};

// A game of two worlds with its views, the input started on a headless window.
class CIdleGame {
 public:
  CIdleGame() {
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(1024, 768);
    for (i32 i = 0; i < 2; ++i) {
      levels[i].rect = {i * 128, 0, i * 128 + 128, 128};
      worlds[i] = &levels[i];
    }
    IInterfaceManager().CreateGameViews(1, 0);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
    inputSystem->InitImeForWindow(display.window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
    InputCursorPos = {512 * 8, 384 * 8, 0};
  }
  ~CIdleGame() {
    inputSystem->Stop();
    IInterfaceManager().CreateGameViews(4, 0);
    CCamera::InitCameras();
    worlds[0] = worlds[1] = nullptr;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  CIdleGame(const CIdleGame&) = delete;
  CIdleGame& operator=(const CIdleGame&) = delete;

 private:
  testing_support::ActiveHeadlessWindow display{1024, 768, 10000};
  CRunningGame session;
  CGameShown game;
  CFrameDispatch dispatch;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IUiGame> gameSlot{uiGame, game};
  testing_support::ScopedService<IInputDispatch> dispatchSlot{inputDispatch, dispatch};
  CLevel levels[2];
};

// Each iteration times 100 frames and 100 bare polls, so both share the machine's state.
void InterfaceFrameIdle(benchmark::State& state) {
  CIdleGame game;
  UpdateInterfaceFrame(0);
  constexpr i32 kBatch = 100;
  double frameSeconds = 0.0, pollSeconds = 0.0;
  u64 allocations = 0, frames = 0;
  for (auto _ : state) {
    const u64 before = gAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (i32 i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(UpdateInterfaceFrame(0));
    const auto middle = std::chrono::steady_clock::now();
    allocations += gAllocations.load() - before;
    for (i32 i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(inputSystem->Poll());
    const auto end = std::chrono::steady_clock::now();
    const double frameTime = std::chrono::duration<double>(middle - start).count();
    frameSeconds += frameTime;
    pollSeconds += std::chrono::duration<double>(end - middle).count();
    frames += kBatch;
    state.SetIterationTime(frameTime);
  }
  state.counters["us_per_frame_goal_50"] = frames > 0 ? frameSeconds / double(frames) * 1e6 : 0;
  state.counters["us_per_bare_poll"] = frames > 0 ? pollSeconds / double(frames) * 1e6 : 0;
  state.counters["ratio_to_bare_poll"] = pollSeconds > 0 ? frameSeconds / pollSeconds : 0;
  state.counters["allocations_per_frame_goal_0"] = frames > 0 ? double(allocations) / double(frames) : 0;
}
BENCHMARK(InterfaceFrameIdle)->UseManualTime();

}  // namespace
