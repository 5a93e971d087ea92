// One frame of the level viewer on the shaped fixture over the GL device (goal at most 2 ms of
// this thread's CPU time), beside building the same frame's triangles alone, measured in the
// same run; the draw calls and triangles of the frame are printed.
#include <benchmark/benchmark.h>

#include <time.h>

#include "level_view/level_view_scene.h"

namespace {

double ViewThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void BM_LevelViewFixtureFrame(benchmark::State& state) {
  level_view::CLevelViewScene scene;
  if (!scene.Start()) {
    state.SkipWithError(scene.FailureReason());
    return;
  }
  scene.SetTick(0x1800);
  constexpr int kFrames = 50;
  double start = ViewThreadNs();
  for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(scene.BuildFrame());
  const double build = (ViewThreadNs() - start) / kFrames;
  level_view::CFrameFigures figures;
  double frame = 0;
  for (auto _ : state) {
    start = ViewThreadNs();
    for (int i = 0; i < kFrames; ++i) figures = scene.DrawFrame(false);
    frame = (ViewThreadNs() - start) / kFrames;
  }
  state.counters["frame_cpu_ms"] = frame / 1e6;
  state.counters["build_cpu_ms"] = build / 1e6;
  state.counters["ratio"] = frame / (build > 0 ? build : 1e-9);
  state.counters["draw_calls"] = figures.drawCalls;
  state.counters["triangles"] = figures.triangles;
}
BENCHMARK(BM_LevelViewFixtureFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
