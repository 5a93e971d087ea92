// The editor's whole-map height commands on a 256 x 256 level: random roughening (363) and
// inversion (364), each as the editor runs it (the altitude writes through SetEditorAltitude,
// one lighting pass over the written rectangle, the cell maps updated over the world). The
// reference is the plainest form of the same altitude change: SetCellAltitude over the same
// corners, with the same cell-map update and the same lighting recomputation of every cell
// once. The ratio is the cost of going through the editor's path; the goal is at most 3.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/random.h"
#include "editor/editor_interface.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain/terrain_core.h"

namespace {

constexpr i32 kSize = 256;

// A 256 x 256 level as the current world, its corners of varied height.
struct CBenchLevel {
  CBenchLevel() {
    level.CreateEmpty(kSize, kSize, 0, 0);
    currentWorld = &level;
    u32 x = 99;
    for (i32 y = 0; y < kSize; ++y)
      for (i32 c = 0; c < kSize; ++c) level.SetCellAltitude(u16(1800 + (StepRandom(x) & 0x3FF)), c, y);
  }
  ~CBenchLevel() {
    currentWorld = nullptr;
    level.Uninitialize();
  }
  CLevel level;
};

// What the commands do to each corner, written the plain way, then the same world update and
// the one lighting pass over every cell.
void PlainPass(CLevel& level, bool invert) {
  u16 highest = 0;
  if (invert)
    for (i32 i = 0; i < kMapCells; ++i) highest = cellMaps.altitude[i] > highest ? cellMaps.altitude[i] : highest;
  for (i32 y = 0; y < kSize; ++y)
    for (i32 x = 0; x < kSize; ++x) {
      const u16 old = cellMaps.altitude[CellIndex(x, y)];
      u16 value = u16(highest - old + 0x300);
      if (!invert) {
        const u32 u = (randomBank[kRandomEditor] = randomBank[kRandomEditor] * 214013u + 2531011u) >> 16;
        value = u16(old + ((u & 0x7FFF) < 0x4000 ? -i32(u & 0x31) : i32(u & 0x31)));
      }
      level.SetCellAltitude(value, x, y);
    }
  level.UpdateCellMapsInRect(level.rect, 0, invert ? 0 : 1);
  if (invert) level.UpdateCellMapsInRect(level.rect, 0, 1);
  for (i32 y = 0; y < kSize; ++y)
    for (i32 x = 0; x < kSize; ++x) CTerrainX::RecomputeCell(u32(x), u32(y));
}

void BM_EditorCommand(benchmark::State& state) {
  const bool invert = state.range(0) != 0;
  CBenchLevel bench;
  CEditorInterface editor;
  double editorSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (invert) editor.InvertHeights();
    else editor.RoughenHeights();
    FlushEditorLighting();
    auto middle = std::chrono::steady_clock::now();
    PlainPass(bench.level, invert);
    auto end = std::chrono::steady_clock::now();
    editorSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  state.counters["ratio"] = plainSeconds > 0 ? editorSeconds / plainSeconds : 0;
  state.counters["goal"] = 3;
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
  state.SetLabel(invert ? "364 invert" : "363 roughen");
}
BENCHMARK(BM_EditorCommand)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
