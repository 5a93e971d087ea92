// Terrain analysis figures: recomputing a whole 256 x 256 level, alone (a plainer recompute
// would be a second implementation of its rules); and a million flatness tests, against the
// same loop reading the same four corners without the test (ratio_to_corner_reads).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/tile_transitions.h"
#include "terrain_analysis/flatness_tests.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

void PrepareLevel() {
  std::memset(static_cast<void*>(&cellMaps), 0, sizeof cellMaps);
  ResetTileTransitions();
  u32 tile = 0;
  // Canonicalizing works in place, so a pattern that comes back unchanged stands for its whole
  // group, and only those get a transition. Tile numbers are handed out in order and wrap from 511
  // to 0.
  for (u32 p = 0; p < 4096; ++p) {
    u16 canonical = u16(p);
    CanonicalizeCornerPattern(canonical);
    if (canonical == p) AddTileTransition(u16(p), tile++ & 0x1FF);
  }
  u32 seed = 5;
  for (i32 i = 0; i < kMapCells; ++i) {
    seed = seed * 1103515245u + 12345u;
    const i32 x = i % kMapSize, y = i / kMapSize;
    // A repeating slope of 0 to 199 plus noise of 0 to 39 gives altitudes from 2000 to 2238. Cell
    // (10, 20) has slope 270 % 200 = 70, so it lies between 2070 and 2109.
    cellMaps.altitude[i] = u16(2000 + ((x * 13 + y * 7) % 200) + ((seed >> 16) % 40));
    cellMaps.surface[i] = u8((x / 16 + y / 16) % 8);
    // Squares of 32 cells whose indices add up to 0, 5 or 10 get the layer at 2150, which falls
    // inside the altitude range, so ground can lie on either side of it.
    cellMaps.heightLayer[i] = u16((x / 32 + y / 32) % 5 == 0 ? 2150 : 0);
    cellMaps.tile[i] = kTileNone;
  }
}

void BM_RecomputeWholeLevel(benchmark::State& state) {
  PrepareLevel();
  CLevelMaps level;
  level.rect = {0, 0, kMapSize, kMapSize};
  const CTerrainLevelParams params;
  for (auto _ : state) {
    // Restarts the random state so that each iteration draws from the same starting point; the
    // maps are prepared just once, before the loop.
    randomBank[kRandomEditor] = 1;
    benchmark::DoNotOptimize(RecomputeTerrainCells(level, params, 0, 0, kMapSize, kMapSize, 0));
  }
  state.SetLabel("no reference: a plainer recompute would be a second implementation of its rules");
}
BENCHMARK(BM_RecomputeWholeLevel)->Unit(benchmark::kMillisecond);

// The million tests, or with read only the corners' sum.
template <bool kTest>
i32 FlatnessPass() {
  i32 flat = 0;
  for (i32 i = 0; i < 1000000; ++i) {
    // Masking with 254 keeps x and y even and at most 254, so x + 1 and y + 1 stay on the map. For
    // i = 515 both are 2. The 16384 different quads are each visited about 61 times.
    const i32 x = i & 254, y = (i >> 8) & 254;
    const i32 corners[4] = {cellMaps.altitude[CellIndex(x, y)], cellMaps.altitude[CellIndex(x + 1, y)],
                            cellMaps.altitude[CellIndex(x + 1, y + 1)], cellMaps.altitude[CellIndex(x, y + 1)]};
    // Chosen at compile time, so the reference loop carries no extra branch; its exclusive-or uses
    // all four corners, which keeps their reads from being dropped.
    if constexpr (kTest)
      flat += IsQuadFlat(corners);
    else
      flat += corners[0] ^ corners[1] ^ corners[2] ^ corners[3];
  }
  return flat;
}

void BM_MillionFlatnessTests(benchmark::State& state) {
  PrepareLevel();
  // Both passes run in every iteration and each keeps its least time, so a disturbed pass does not
  // spoil the ratio.
  double testMs = 1e30, readMs = 1e30;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FlatnessPass<true>());
    testMs = std::min(testMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FlatnessPass<false>());
    readMs = std::min(readMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["tests_ms"] = testMs;
  state.counters["corner_reads_ms"] = readMs;
  state.counters["ratio_to_corner_reads"] = readMs > 0 ? testMs / readMs : 0;
}
BENCHMARK(BM_MillionFlatnessTests)->Unit(benchmark::kMillisecond);

}  // namespace
