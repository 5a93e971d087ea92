// One frame of the level viewer on the shaped fixture over the GL device (goal at most 2 ms of
// this thread's CPU time), beside, in the same run, building the frame's triangles alone and
// the bare device draws of the same triangles (clear, one draw, end of scene) with no engine
// work around them. The engine's share is the frame less the bare draws; the software driver's
// own triangle set-up runs on this thread inside both. Each timed frame starts on an idle
// rasteriser, as a frame paced by the display does. The load average is printed beside. The
// batch view's frame is measured beside the flat view's, the terrain view's beside the batch
// view's.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "drawn_frame.h"
#include "gl_render_device.h"
#include "level_view/level_view_scene.h"
#include "render/render_device.h"
#include "render/screen_vertex.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kFrames = 50;

template <typename Frame>
double PacedFrameMs(Frame frame) {
  double total = 0;
  for (int i = 0; i < kFrames; ++i) {
    bench_support::WaitForDrawnFrame(renderDevice);
    const double start = bench_support::ThreadMs();
    frame();
    total += bench_support::ThreadMs() - start;
  }
  return total / kFrames;
}

void BareDraw(gfx::IGfxDevice* d, const std::vector<ScreenVertex>& vertices) {
  d->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF808080u, 1.0f, 0);
  d->BeginScene();
  d->SetVertexShader(kScreenVertexFormat);
  d->DrawPrimitiveUP(gfx::kPrimitiveTriangleList, u32(vertices.size() / 3), vertices.data(), sizeof(ScreenVertex));
  d->EndScene();
}

bool StartByDay(level_view::CLevelViewScene& scene, benchmark::State& state) {
  if (!scene.Start()) {
    state.SkipWithError(scene.FailureReason());
    return false;
  }
  scene.SetTick(0x1800);
  return true;
}

void BM_LevelViewFixtureFrame(benchmark::State& state) {
  level_view::CLevelViewScene scene;
  if (!StartByDay(scene, state)) return;
  level_view::CFrameFigures figures;
  double frame = 0, build = 0, bare = 0;
  for (auto _ : state) {
    build = bench_support::NsPerCall([&] { benchmark::DoNotOptimize(scene.BuildFrame()); }, kFrames) / 1e6;
    frame = PacedFrameMs([&] { figures = scene.DrawFrame(false); });
    const std::vector<ScreenVertex> vertices = scene.BuiltVertices();
    bare = PacedFrameMs([&] { BareDraw(renderDevice, vertices); });
  }
  double load[1] = {0};
  getloadavg(load, 1);
  state.counters["frame_cpu_ms"] = frame;
  state.counters["build_cpu_ms"] = build;
  state.counters["bare_draw_cpu_ms"] = bare;
  state.counters["engine_cpu_ms"] = frame - bare;
  state.counters["ratio_to_bare"] = frame / (bare > 0 ? bare : 1e-9);
  state.counters["draw_calls"] = figures.drawCalls;
  state.counters["triangles"] = figures.triangles;
  state.counters["load_avg_1min"] = load[0];
}
BENCHMARK(BM_LevelViewFixtureFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The batch view's frame (every cell into the terrain batch set, uploaded and drawn one call a
// batch) beside the flat view's frame of the same level in the same run, and the batch build
// alone.
void BM_LevelViewBatchFrame(benchmark::State& state) {
  level_view::CLevelViewScene scene;
  if (!StartByDay(scene, state)) return;
  level_view::CFrameFigures figures;
  double frame = 0, build = 0, flat = 0;
  for (auto _ : state) {
    build = bench_support::NsPerCall([&] { benchmark::DoNotOptimize(scene.BuildBatches()); }, kFrames) / 1e6;
    frame = PacedFrameMs([&] { figures = scene.DrawBatchFrame(false); });
    flat = PacedFrameMs([&] { benchmark::DoNotOptimize(scene.DrawFrame(false)); });
  }
  state.counters["batch_frame_cpu_ms"] = frame;
  state.counters["batch_build_cpu_ms"] = build;
  state.counters["flat_frame_cpu_ms"] = flat;
  state.counters["ratio_to_flat"] = frame / (flat > 0 ? flat : 1e-9);
  state.counters["draw_calls"] = figures.drawCalls;
  state.counters["triangles"] = figures.triangles;
}
BENCHMARK(BM_LevelViewBatchFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The terrain view's frame: the terrain's own cell batches, uploaded and drawn through the
// shader path with the fixture's effects, one call a batch; beside it in the same run the
// batch view's frame, which draws every cell as one kind with no effect.
void BM_LevelViewTerrainFrame(benchmark::State& state) {
  level_view::CLevelViewScene scene;
  if (!StartByDay(scene, state)) return;
  level_view::CFrameFigures figures;
  double frame = 0, batches = 0;
  for (auto _ : state) {
    frame = PacedFrameMs([&] { figures = scene.DrawTerrainFrame(false); });
    batches = PacedFrameMs([&] { benchmark::DoNotOptimize(scene.DrawBatchFrame(false)); });
  }
  state.counters["terrain_frame_cpu_ms"] = frame;
  state.counters["batch_frame_cpu_ms"] = batches;
  state.counters["ratio_to_batch_view"] = frame / (batches > 0 ? batches : 1e-9);
  state.counters["draw_calls"] = figures.drawCalls;
  state.counters["triangles"] = figures.triangles;
}
BENCHMARK(BM_LevelViewTerrainFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
