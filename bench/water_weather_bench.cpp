// The water and the weather's CPU work: one simulation step recorded on the null device against
// recording the same number of draws alone; and rain over 3,000 and 25,000 visible cells at
// cloud 255 (15 particles a cell) updated and submitted to a counting back end, against
// submitting the same triangles alone; and a step on the GL device (software rendering) printed
// with its ratio to one full-screen quad drawn there, each waited for by a one-pixel read-back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench_view.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/weather.h"
#include "level_view/level_view_scene.h"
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

void WaterStepOnTheNullDevice(benchmark::State& state) {
  testing_support::NullRenderDevice device;
  device.fixture.formats.push_back({kUsageRenderTarget, kResourceTexture, kFormatX8R8G8B8});
  device.fixture.log = nullptr;
  if (device.Create() != 1) {
    state.SkipWithError("no null device");
    return;
  }
  CWaterSimulation simulation;
  u32 now = 1000;
  platform::SetSimulatedTickCount(now);
  simulation.Init(256, 256, 15);
  simulation.RestartClock();
  CWaterSimulation::firstStep = false;
  for (auto _ : state) {
    platform::SetSimulatedTickCount(now += 67);
    benchmark::DoNotOptimize(simulation.Step());
  }
  simulation.Release();
  platform::ReleaseSimulatedTickCount();
}
BENCHMARK(WaterStepOnTheNullDevice)->Unit(benchmark::kMicrosecond);

// The reference: the six quads a step draws, each with its target and shader, alone.
void SixRecordedQuadsReference(benchmark::State& state) {
  testing_support::NullRenderDevice device;
  device.fixture.log = nullptr;
  if (device.Create() != 1) {
    state.SkipWithError("no null device");
    return;
  }
  const float quad[4][5] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};
  for (auto _ : state) {
    for (u32 pass = 0; pass < 6; ++pass) {
      renderDevice->SetPixelShader(0);
      renderDevice->SetVertexShaderConstant(2, quad, 4);
      renderDevice->DrawPrimitiveUP(kPrimitiveTriangleFan, 2, quad, 20);
    }
  }
}
BENCHMARK(SixRecordedQuadsReference)->Unit(benchmark::kMicrosecond);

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

void RainOverVisibleCells(benchmark::State& state) {
  const i32 side = i32(state.range(0));
  RainView view(side);
  submitted = 0;
  for (auto _ : state) CTerrainX::RenderRain();
  state.counters["cells"] = double(side * side);
  state.counters["particles"] = double(side * side * 15);
  state.counters["submitted/frame"] = double(submitted) / double(state.iterations());
}
// 55 x 55 is about 3,000 cells (45,000 drops), 158 x 158 about 25,000.
BENCHMARK(RainOverVisibleCells)->Arg(55)->Arg(158)->Unit(benchmark::kMillisecond);

// The reference: as many triangles submitted to the same counting back end, nothing else.
void RainTrianglesAloneReference(benchmark::State& state) {
  const i32 count = i32(state.range(0)) * i32(state.range(0)) * 15;
  RenderDriver.RenderDrawTriangleRgba = CountTriangle;
  const float p[3] = {1, 2, 0.5f};
  const CColor c;
  for (auto _ : state) {
    for (i32 i = 0; i < count; ++i) RenderDriver.RenderDrawTriangleRgba(p, &c, 0, 0, p, &c, 0, 0, p, &c, 0, 0);
  }
  RenderDriver = CRenderDriver();
}
BENCHMARK(RainTrianglesAloneReference)->Arg(55)->Arg(158)->Unit(benchmark::kMillisecond);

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
