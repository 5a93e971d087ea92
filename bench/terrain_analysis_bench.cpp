// Terrain analysis figures: recomputing a whole 256 x 256 level, and a million flatness tests.
#include <benchmark/benchmark.h>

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
  for (u32 p = 0; p < 4096; ++p) {
    u16 canonical = u16(p);
    CanonicalizeCornerPattern(canonical);
    if (canonical == p) AddTileTransition(u16(p), tile++ & 0x1FF);
  }
  u32 seed = 5;
  for (i32 i = 0; i < kMapCells; ++i) {
    seed = seed * 1103515245u + 12345u;
    const i32 x = i % kMapSize, y = i / kMapSize;
    cellMaps.altitude[i] = u16(2000 + ((x * 13 + y * 7) % 200) + ((seed >> 16) % 40));
    cellMaps.surface[i] = u8((x / 16 + y / 16) % 8);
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
    randomBank[kRandomEditor] = 1;
    benchmark::DoNotOptimize(RecomputeTerrainCells(level, params, 0, 0, kMapSize, kMapSize, 0));
  }
}
BENCHMARK(BM_RecomputeWholeLevel)->Unit(benchmark::kMillisecond);

void BM_MillionFlatnessTests(benchmark::State& state) {
  PrepareLevel();
  for (auto _ : state) {
    i32 flat = 0;
    for (i32 i = 0; i < 1000000; ++i) {
      const i32 x = i & 254, y = (i >> 8) & 254;
      const i32 corners[4] = {cellMaps.altitude[CellIndex(x, y)], cellMaps.altitude[CellIndex(x + 1, y)],
                              cellMaps.altitude[CellIndex(x + 1, y + 1)], cellMaps.altitude[CellIndex(x, y + 1)]};
      flat += IsQuadFlat(corners);
    }
    benchmark::DoNotOptimize(flat);
  }
}
BENCHMARK(BM_MillionFlatnessTests)->Unit(benchmark::kMillisecond);

}  // namespace
