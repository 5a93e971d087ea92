// The frame's cell batches: BuildCellBatches of 25,600 visible cells over 64 tiles with about
// 30 % of them by water (goal: at most 3 ms), beside, in the same run, the bare copy of the
// vertex bytes the build writes (the ratio is build over copy); without a device (the build
// alone) and on the GL device (the build with its upload). Each figure is the least of its
// passes.
#include <benchmark/benchmark.h>

#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "copy_reference.h"
#include "gl_render_device.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"

namespace {

using bench_support::ThreadMs;

constexpr i32 kSide = 160;  // 25,600 cells
constexpr i32 kFirst = 40;
constexpr u32 kTiles = 64;

// A view of kSide x kSide cells; columns from a third of the way on lie by water.
void PrepareView(CLevel& level) {
  level.rect = {0, 0, 256, 256};
  currentWorld = &level;
  u32 state = 12345;
  for (i32 y = 0; y < 256; ++y)
    for (i32 x = 0; x < 256; ++x) {
      state = state * 1103515245u + 12345u;
      const i32 cell = CellIndex(x, y);
      cellMaps.tileChoice[cell] = (state >> 16) % kTiles | ((state >> 8) & 7) << 9 | (x + y) % 2 * 0x8000u;
      cellMaps.altitude[cell] = u16(2048 + (state >> 20) % 64);
      const bool wet = x >= kFirst + kSide * 7 / 10;
      cellMaps.heightLayer[cell] = u16(wet ? 2048 + 200 : 0);
    }
  CTerrainX::cellLights.SetSize(kMapCells);
  for (CCellLight& light : CTerrainX::cellLights) light = {0.1f, 0.2f, 0.3f, 0.9f};
  VisibilityMap.Clear();
  for (i32 y = kFirst; y < kFirst + kSide; ++y)
    for (i32 x = kFirst; x < kFirst + kSide; ++x) VisibilityMap.Set(x, y, 3);
  CTerrainX::SetVABRect({kFirst, kFirst, kFirst + kSide - 1, kFirst + kSide - 1});
  TerrainBatchSet.Init(20, 1000);
}

u64 BuiltBytes() {
  u64 bytes = 0;
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind)
    for (u32 i = 0; i < TerrainBatchSet.InUse(kind); ++i)
      bytes += u64(TerrainBatchSet.Batch(kind, i)->vertices.GetSize()) * 88;
  return bytes;
}

void EmptyKinds() {
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) TerrainBatchSet.ResetKind(kind);
}

void Measure(benchmark::State& state) {
  CLevel level;
  PrepareView(level);
  CTerrainX::BuildCellBatches();  // the batches and buffers of a first frame
  const u64 bytes = BuiltBytes();
  u32 cells = 0, waterCells = 0, batches = 0;
  for (u32 kind = 0; kind < kTerrainKindCount; ++kind) {
    batches += TerrainBatchSet.InUse(kind);
    for (u32 i = 0; i < TerrainBatchSet.InUse(kind); ++i) {
      const u32 n = u32(TerrainBatchSet.Batch(kind, i)->indices.GetSize()) / 6;
      if (kind != kWaterKind) cells += n;
      if (kind == kUnderwaterKind) waterCells += n;
    }
  }
  bench_support::Fastest build;
  for (auto _ : state) {
    EmptyKinds();
    const double start = ThreadMs();
    CTerrainX::BuildCellBatches();
    build.Add(ThreadMs() - start);
  }
  const double copy = bench_support::PlainCopyMs(bytes);
  EmptyKinds();
  currentWorld = nullptr;
  state.counters["build_ms"] = build.ms;
  state.counters["copy_ms"] = copy;
  state.counters["ratio_to_copy"] = build.ms / (copy > 0 ? copy : 1e-9);
  state.counters["cells"] = cells;
  state.counters["water_share"] = double(waterCells) / double(cells);
  state.counters["batches"] = batches;
  state.counters["megabytes"] = double(bytes) / 1e6;
}

void BM_BuildCellBatches(benchmark::State& state) { Measure(state); }
BENCHMARK(BM_BuildCellBatches)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BuildCellBatchesWithUploadOnGl(benchmark::State& state) {
  bench_support::GlRenderDevice gl;
  if (!gl.created) {
    state.SkipWithError("no GL device");
    return;
  }
  Measure(state);
  TerrainBatchSet.Init(0, 1000);  // the buffers go while the device lives
}
BENCHMARK(BM_BuildCellBatchesWithUploadOnGl)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
