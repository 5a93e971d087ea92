// The editor's terrain tools on a 256 x 256 level, each beside a plain loop over the same
// corners in the same run (paired_runs.h): a size-24 brush step with its re-seat, water refill
// and recomputation (goal 1 ms), normalising the level (15 ms) and its early stop from a small
// start (3 ms; the whole level's also beside its own closing recomputation alone, its floor),
// a basin flood (5 ms), eight noise octaves (300 ms) and a 256 x 256 transform
// (10 ms). The goals are printed beside the figures; a goal this machine misses is reported.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/random.h"
#include "editor/editor_interface.h"
#include "editor/fourier_transform.h"
#include "editor/terrain_generators.h"
#include "gamedata/level.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/worlds.h"
#include "paired_runs.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

constexpr i32 kSize = 256;

struct CBenchLevel {
  CBenchLevel() {
    level.CreateEmpty(kSize, kSize, 0, 0);
    currentWorld = &level;
    Roll();
  }
  ~CBenchLevel() {
    currentWorld = nullptr;
    level.Uninitialize();
  }
  // Gentle hills, walkable everywhere.
  void Roll() {
    for (i32 y = 0; y < kSize; ++y)
      for (i32 x = 0; x < kSize; ++x)
        level.SetCellAltitude(u16(2000 + 60 * std::sin(x * 0.1) + 60 * std::cos(y * 0.13)), x, y);
  }
  CLevel level;
};

// The plain loop: every corner of r read and written back once, summed so it is kept.
i64 PlainCorners(const CCellRect& r, i32 passes = 1) {
  i64 sum = 0;
  for (i32 pass = 0; pass < passes; ++pass)
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) {
        u16& a = cellMaps.altitude[CellIndex(x, y)];
        sum += a;
        a = u16(a ^ (pass & 1));
      }
  return sum;
}

void Goal(benchmark::State& state, double milliseconds, const CPaired& paired) {
  paired.Report(state, "engine_us", "plain_us");
  state.counters["goal_us"] = milliseconds * 1000.0;
}

void BM_BrushStep(benchmark::State& state) {
  CBenchLevel bench;
  CEditorInterface editor;
  editor.toolMode = kToolAltitudes;
  editor.heightShape = 0;
  editor.heightSize = 24;
  editor.heightForce = 15;
  editor.BuildBrushMask();
  const i32 x0 = 116, y0 = 116;
  const CCellRect touched{x0 - 3, y0 - 3, x0 + 24 + 3, y0 + 24 + 3};
  i32 direction = 1;
  CPaired paired;
  paired.Run(
      state,
      [&] {
        editor.ApplyAltitudeBrush(x0, y0, x0 + 24, y0 + 24, direction);
        FlushEditorLighting();
      },
      [&] { benchmark::DoNotOptimize(PlainCorners(touched)); }, [&] { direction = 3 - direction; });
  Goal(state, 1.0, paired);
}
BENCHMARK(BM_BrushStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NormalizeLevel(benchmark::State& state) {
  const bool earlyStop = state.range(0) != 0;
  CBenchLevel bench;
  CEditorInterface editor;
  const CCellRect world = bench.level.rect;
  // A start of extent 10 on ground without slopes stops after a few waves.
  const CCellRect start = earlyStop ? CCellRect{123, 123, 133, 133} : world;
  // The whole level's normalization ends with the recomputation and shading of every cell it
  // touched, about the whole level: that recomputation alone, timed after each run, is its floor.
  double recompute = 0;
  CPaired paired;
  paired.Run(
      state, [&] { benchmark::DoNotOptimize(editor.NormalizeSlopes(start, earlyStop ? 1 : 0, kSlopeTolerance)); },
      [&] { benchmark::DoNotOptimize(PlainCorners(world, 2)); },
      [&] {
        if (earlyStop) return;
        const Clock::time_point from = Clock::now();
        RecomputeTerrainCells(*currentWorld, TerrainParamsOf(*currentWorld), world.x0, world.y0, world.x1, world.y1, 0);
        terrainShading->RecomputeShading(*currentWorld, world, 0);
        recompute += Seconds(from, Clock::now());
        // Steep ground again, so that every run has work.
        for (i32 y = 0; y < kSize; y += 9)
          for (i32 x = 0; x < kSize; x += 9) bench.level.SetCellAltitude(u16(4000), x, y);
      });
  Goal(state, earlyStop ? 3.0 : 15.0, paired);
  if (!earlyStop && paired.runs > 0) {
    const double floorUs = recompute / double(paired.runs) * 1e6;
    state.counters["recompute_floor_us"] = floorUs;
    state.counters["ratio_to_recompute"] = paired.engine / double(paired.runs) * 1e6 / floorUs;
  }
  state.SetLabel(earlyStop ? "early stop" : "whole level");
}
BENCHMARK(BM_NormalizeLevel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Flood(benchmark::State& state) {
  CBenchLevel bench;
  CEditorInterface editor;
  // A round basin 40 cells across with a flat floor, so a click floods all of it.
  for (i32 y = 0; y < kSize; ++y)
    for (i32 x = 0; x < kSize; ++x) {
      const i32 d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
      bench.level.SetCellAltitude(u16(d2 < 400 ? 1700 : 2200), x, y);
    }
  const CCellRect basin{106, 106, 150, 150};
  CPaired paired;
  paired.Run(
      state, [&] { benchmark::DoNotOptimize(editor.ApplyWaterTool(128, 128, 1)); },
      [&] { benchmark::DoNotOptimize(PlainCorners(basin)); },
      [&] {
        for (i32 y = basin.y0; y < basin.y1; ++y)
          for (i32 x = basin.x0; x < basin.x1; ++x) cellMaps.heightLayer[CellIndex(x, y)] = 0;
      });
  Goal(state, 5.0, paired);
}
BENCHMARK(BM_Flood)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NoiseOctaves(benchmark::State& state) {
  CBenchLevel bench;
  const CCellRect world = bench.level.rect;
  CPaired paired;
  paired.Run(
      state,
      [&] {
        randomBank[kRandomEditor] = 3;
        GenerateNoiseTerrain(world, 1000.0f, 0.355f, 8, 1);
      },
      [&] { benchmark::DoNotOptimize(PlainCorners(world, 8)); });
  Goal(state, 300.0, paired);
}
BENCHMARK(BM_NoiseOctaves)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Transform(benchmark::State& state) {
  std::vector<float> data(2 * kSize * kSize);
  u32 seed = 3;
  for (float& f : data) f = float(StepRandom(seed)) / 32767.0f - 0.5f;
  const std::vector<float> original = data;
  const i32 lengths[2] = {kSize, kSize};
  CPaired paired;
  paired.Run(
      state, [&] { FourierTransform(data.data(), lengths, 2, 1); },
      [&] {
        // The same elements, visited once per butterfly level of each dimension.
        float sum = 0.0f;
        for (i32 pass = 0; pass < 16; ++pass)
          for (float f : data) sum += f;
        benchmark::DoNotOptimize(sum);
      },
      [&] { data = original; });
  Goal(state, 10.0, paired);
}
BENCHMARK(BM_Transform)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
