// The script native SetCamera (538) through the native table, its guards and the interface's
// bridge to the view camera, 100,000 calls, against the camera's own SetViewPosition with the
// same values (ratio); the goal is at most 1 us a call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>

#include "app/interface_natives.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/script_camera.h"
#include "mesh/camera.h"
#include "natives/script_interface.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "sandbox/machine.h"
#include "script/script_code.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr i32 kCalls = 100'000;
constexpr i32 kSetCamera = 538;
constexpr float kByteToRadians = 3.14159265f / 128.0f;

double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The game's bridge for the camera: the hud's placement of the current view's camera.
class CCameraBridge : public IScriptInterface {
 public:
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0);
  }
};

void BM_SetCameraNative(benchmark::State& state) {
  // The table is built before the natives go into it. A failure returns before any global below
  // points at a local, so there is nothing to undo.
  if (!BuildNativeTable() || !InstallInterfaceNatives()) {
    state.SkipWithError("the interface natives could not be installed");
    return;
  }
  CLevel level;
  level.rect = {0, 0, 256, 256};
  worlds[0] = &level;
  CCamera::InitCameras();
  BuildGameViews(1);
  CCamera::OnGameModeChange(1);
  SelectGameView(0);
  CCameraBridge bridge;
  // The bridge is a local, so it has to be uninstalled before this function returns.
  scriptInterface.Install(&bridge);
  sandbox::Machine& machine = ScriptMachine();
  // Arguments in SetCamera's order: x, y, z, heading, angle, display, world. Height 30 and angle
  // 40 match the constants of the direct loop.
  u32 words[] = {0, 0, 30, 0, 40, 0, 0};
  const NativeBody body = NativeTable[kSetCamera];
  double nativeSeconds = 0;
  double directSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (i32 i = 0; i < kCalls; ++i) {
      // x steps on every call and y on every 64th, both staying within 40 to 103, inside the
      // 256-cell world. Call 100 gives x 76, y 41, heading 100.
      words[0] = u32(40 + (i & 63));
      words[1] = u32(40 + ((i >> 6) & 63));
      words[3] = u32(i & 255);
      body(machine, std::span<const u32>(words));
    }
    nativeSeconds += SecondsSince(start);

    const Clock::time_point direct = Clock::now();
    for (i32 i = 0; i < kCalls; ++i) {
      // Timed with the placement, so the ratio's divisor covers both calls.
      CCamera::MarkViewChanged(0);
      CCamera::SetViewPosition(float(40 + (i & 63)), float(40 + ((i >> 6) & 63)), 30.0f,
                               float(i & 255) * kByteToRadians, 40.0f * kByteToRadians, 0, 1);
    }
    directSeconds += SecondsSince(direct);
  }
  // Both sums run over all iterations: three of 100,000 calls make 300,000, so 0.15 s in total is
  // 0.5 us a call.
  const double calls = double(kCalls) * double(state.iterations());
  state.counters["us_per_native"] = nativeSeconds * 1e6 / calls;
  state.counters["us_per_direct"] = directSeconds * 1e6 / calls;
  state.counters["ratio_to_direct"] = nativeSeconds / directSeconds;
  scriptInterface.Install(nullptr);
  BuildGameViews(4);
  CCamera::InitCameras();
  // level dies with this function, so the global world pointers are cleared first.
  worlds[0] = nullptr;
  currentWorld = nullptr;
  UninstallInterfaceNatives();
}
// The framework's own time spans both loops; only the counters tell them apart.
BENCHMARK(BM_SetCameraNative)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
