// Rebuilding the cell maps of a 256 x 256 level, and updating one edited rectangle. No
// reference: each map is derived from the terrain by its own rules, and a plainer form of those
// rules would be a second implementation of them; the figures stand alone (items per second).
#include <benchmark/benchmark.h>

#include "gamedata/cell_maps.h"

namespace {

void FillTerrain() {
  u32 x = 12345;
  for (i32 i = 0; i < kMapCells; ++i) {
    x = x * 214013 + 2531011;
    cellMaps.altitude[i] = u16(2048 + ((x >> 16) & 0x3FF));
    cellMaps.heightLayer[i] = 2100;
    cellMaps.tile[i] = (x >> 28) == 0 ? 5 : kTileNone;
  }
}

void BM_RebuildAllCellMaps(benchmark::State& state) {
  FillTerrain();
  CLevelMaps level;
  level.rect = {0, 0, kMapSize, kMapSize};
  for (auto _ : state) {
    level.RebuildCellMaps(kRebuildReset);
    benchmark::DoNotOptimize(cellMaps.flight[CellIndex(100, 100)]);
  }
  state.SetItemsProcessed(state.iterations() * kMapCells);
  state.SetLabel("no reference: a plainer rebuild would be a second implementation of the rules");
}
BENCHMARK(BM_RebuildAllCellMaps)->Unit(benchmark::kMillisecond);

void BM_UpdateEditedRect(benchmark::State& state) {
  FillTerrain();
  CLevelMaps level;
  level.rect = {0, 0, kMapSize, kMapSize};
  level.RebuildCellMaps(kRebuildReset);
  const i32 size = i32(state.range(0));
  for (auto _ : state) {
    level.UpdateCellMapsInRect({64, 64, 64 + size, 64 + size}, 0, 0);
    benchmark::DoNotOptimize(cellMaps.flight[CellIndex(70, 70)]);
  }
  state.SetItemsProcessed(state.iterations() * size * size);
  state.SetLabel("no reference: a plainer update would be a second implementation of the rules");
}
BENCHMARK(BM_UpdateEditedRect)->Arg(16)->Arg(64);

}  // namespace
