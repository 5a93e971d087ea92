// The water and the weather's CPU work, each beside its reference in the same iterations: one
// simulation step recorded on the null device against recording as many device calls alone;
// rain over 3,000 and 25,000 visible cells at cloud 255 (15 particles a cell) updated and
// submitted to a counting back end, against submitting the same triangles alone; and a step on
// the GL device (software rendering) printed with its ratio to one full-screen quad drawn
// there, each waited for by a one-pixel read-back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench_view.h"
#include "core/random.h"
#include "device_call_floor.h"
#include "gamedata/cell_maps.h"
#include "gamedata/weather.h"
#include "level_view/level_view_scene.h"
#include "paired_runs.h"
#include "platform/clock.h"
#include "render/color_values.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "support/null_render_device.h"
#include "terrain/terrain_core.h"
#include "terrain/water_simulation.h"
#include "terrain/weather_particles.h"

namespace {

using namespace platform::gfx;

i64 submitted = 0;
void CountTriangle(const float*, const CColor*, float, float, const float*, const CColor*, float, float, const float*,
                   const CColor*, float, float) {
  ++submitted;
}

// The simulation of a 256 x 256 level on a null device of its own, which records its calls
// only where asked (the device keeps its own copy of the fixture, so a recording device stays
// one), its clock stepped by a step's length before each step.
struct CNullWater {
  explicit CNullWater(bool recording) {
    device.fixture.formats.push_back({kUsageRenderTarget, kResourceTexture, kFormatX8R8G8B8});
    if (!recording) device.fixture.log = nullptr;
    if (device.Create() != 1) return;
    platform::SetSimulatedTickCount(now);
    simulation.Init(256, 256, 15);
    simulation.RestartClock();
    CWaterSimulation::firstStep = false;
    made = true;
  }
  ~CNullWater() {
    simulation.Release();
    platform::ReleaseSimulatedTickCount();
  }
  i32 Step() {
    platform::SetSimulatedTickCount(now += 67);
    return simulation.Step();
  }

  testing_support::NullRenderDevice device;
  CWaterSimulation simulation;
  u32 now = 1000;
  bool made = false;
};

// The reference: as many calls on the same device as a step makes, counted on a recording device
// first, alone (device_call_floor.h; most of the step's reads are its state guard's).
void WaterStepOnTheNullDevice(benchmark::State& state) {
  CDeviceCallFloor calls;
  {
    CNullWater recorded(true);
    recorded.device.log.clear();
    recorded.Step();
    calls = CDeviceCallFloor::Of(recorded.device.log);
  }
  CNullWater water(false);
  if (!water.made) {
    state.SkipWithError("no null device");
    return;
  }
  CPaired time;
  time.Run(state, [&] { benchmark::DoNotOptimize(water.Step()); }, [&] { calls.Replay(); });
  time.Report(state, "us_step_goal_50", "us_as_many_device_calls");
  state.counters["device_calls"] = double(calls.Calls());
  state.counters["state_reads"] = double(calls.reads);
  state.counters["recording"] = double(water.device.log.size());
}
BENCHMARK(WaterStepOnTheNullDevice)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct RainView {
  explicit RainView(i32 side) {
    OpenBenchView(world);
    std::fill(std::begin(cellMaps.cover), std::end(cellMaps.cover), u8(255));
    world.weather.typeCounts[kWeatherRain] = 1;
    CTerrainX::SetVABRect({64 - side / 2, 64 - side / 2, 64 - side / 2 + side, 64 - side / 2 + side});
    deviceScreen.width = 1024;
    deviceScreen.height = 768;
    ColorFullValue = 255.0f;
    environmentState.rainDropColor[3] = 200.0f;
    RenderDriver.RenderDrawTriangleRgba = CountTriangle;
    RenderDriver.RenderUnbindTexture = [](void*) {};
    RenderDriver.RenderSetAlphaBlend = [] { return kGfxOk; };
    RenderDriver.RenderDisableBlend = [] { return kGfxOk; };
    // Fifteen frames fill every cell.
    for (i32 frame = 0; frame < 16; ++frame) CTerrainX::RenderRain();
  }
  ~RainView() {
    ResetWeatherViews();
    RenderDriver = CRenderDriver();
    world.weather.typeCounts[kWeatherRain] = 0;
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  CLevel world;
};

// The reference: as many triangles as the frame just submitted, submitted to the same counting
// back end, nothing else.
void RainOverVisibleCells(benchmark::State& state) {
  const i32 side = i32(state.range(0));
  RainView view(side);
  submitted = 0;
  i64 frame = 0;
  const float p[3] = {1, 2, 0.5f};
  const CColor c;
  CPaired time;
  time.Run(
      state,
      [&] {
        const i64 before = submitted;
        CTerrainX::RenderRain();
        frame = submitted - before;
      },
      [&] {
        for (i64 i = 0; i < frame; ++i) RenderDriver.RenderDrawTriangleRgba(p, &c, 0, 0, p, &c, 0, 0, p, &c, 0, 0);
      });
  time.Report(state, side == 55 ? "us_rain_goal_4000" : "us_rain", "us_same_triangles_alone");
  state.counters["cells"] = double(side * side);
  state.counters["particles"] = double(side * side * 15);
  state.counters["submitted/frame"] = double(frame);
}
// 55 x 55 is about 3,000 cells (45,000 drops), 158 x 158 about 25,000.
BENCHMARK(RainOverVisibleCells)->Arg(55)->Arg(158)->UseManualTime()->Unit(benchmark::kMillisecond);

// Waits for the device by reading one pixel of the surface back through a managed copy.
void WaitByReadBack(IGfxSurface* surface, IGfxTexture* copy) {
  IGfxSurface* to = nullptr;
  if (copy->GetSurfaceLevel(0, &to) != kGfxOk) return;
  const GfxRect one{0, 0, 1, 1};
  const GfxPoint at{0, 0};
  GfxLockedRect locked;
  if (renderDevice->CopyRects(surface, &one, 1, to, &at) == kGfxOk && copy->LockRect(0, &locked, nullptr, kLockReadOnly) == kGfxOk) {
    benchmark::DoNotOptimize(*static_cast<const u32*>(locked.bits));
    copy->UnlockRect(0);
  }
  to->Release();
}

struct ScreenVertex {
  float x, y, z, rhw;
  u32 diffuse, specular;
  float u, v;
};

void WaterStepOnTheGlDevice(benchmark::State& state) {
  level_view::CLevelViewScene scene;
  if (!scene.Start() || WaterSimulationObject == nullptr || !WaterSimulationObject->HasTargets()) {
    state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
    return;
  }
  CWaterSimulation* water = WaterSimulationObject;
  IGfxTexture* copy = nullptr;
  IGfxSurface* back = nullptr;
  if (renderDevice->CreateTexture(1, 1, 1, 0, kFormatX8R8G8B8, kPoolManaged, &copy) != kGfxOk ||
      renderDevice->GetBackBuffer(0, 0, &back) != kGfxOk) {
    state.SkipWithError("no read-back copy");
    if (copy != nullptr) copy->Release();
    return;
  }
  const float w = float(deviceScreen.width), h = float(deviceScreen.height);
  const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF406080, 0, 0, 0},
                                {w, 0, 0.5f, 1, 0xFF406080, 0, 1, 0},
                                {w, h, 0.5f, 1, 0xFF406080, 0, 1, 1},
                                {0, h, 0.5f, 1, 0xFF406080, 0, 0, 1}};
  using Clock = std::chrono::steady_clock;
  double stepSeconds = 0, quadSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    scene.RunWater(67);
    benchmark::DoNotOptimize(water->Step());
    WaitByReadBack(water->targetSurfaces[0], copy);
    const Clock::time_point stepped = Clock::now();
    renderDevice->BeginScene();
    renderDevice->SetTexture(0, nullptr);
    renderDevice->SetPixelShader(0);
    renderDevice->SetVertexShader(kFvfScreenVertex);
    renderDevice->DrawPrimitiveUP(kPrimitiveTriangleFan, 2, quad, sizeof(ScreenVertex));
    renderDevice->EndScene();
    WaitByReadBack(back, copy);
    const Clock::time_point drawn = Clock::now();
    stepSeconds += std::chrono::duration<double>(stepped - start).count();
    quadSeconds += std::chrono::duration<double>(drawn - stepped).count();
  }
  back->Release();
  copy->Release();
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["step_us"] = stepSeconds / n * 1e6;
  state.counters["quad_us"] = quadSeconds / n * 1e6;
  state.counters["step/quad"] = quadSeconds > 0 ? stepSeconds / quadSeconds : 0;
}
BENCHMARK(WaterStepOnTheGlDevice)->Unit(benchmark::kMillisecond);

}  // namespace
