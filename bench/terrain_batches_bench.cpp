// The terrain batch set: AddCellQuad of 25,000 cells over 512 textures beside the bare copy of
// the cells' bytes into 512 arrays in the same order with the set's own stores (the floor the
// memory sets; ratio_to_copy is indexed over it; the goal is a small factor over that floor,
// since the old goal of 1 ms lies below it here); and UploadAll of
// those cells (about 13 MB) on the GL device (goal: at most 2 ms) beside a plain copy of its
// bytes. Each figure is the least of its passes, all measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "copy_reference.h"
#include "gl_render_device.h"
#include "platform/streaming_copy.h"
#include "terrain/terrain_batch_sets.h"

namespace {

using bench_support::Fastest;
using bench_support::ThreadMs;

constexpr u32 kCells = 25000;
constexpr u32 kTextures = 512;

// The cells' textures in a scattered but fixed order, as a view's cells come.
std::vector<u32> CellTextures() {
  std::vector<u32> textures(kCells);
  u32 state = 12345;
  for (u32& texture : textures) {
    state = state * 1103515245u + 12345u;
    texture = (state >> 16) % kTextures;
  }
  return textures;
}

// The cells' bytes alone, each cell copied to the end of its texture's array as AddCellQuad
// copies it.
double ScatteredCopyMs(const std::vector<u32>& textures, const CTerrainBatch::Record* cell) {
  constexpr u32 kCellBytes = 6 * sizeof(CTerrainBatch::Record);
  std::vector<CTerrainBatch::RecordArray> arrays(kTextures);
  std::vector<u32> filled(kTextures);
  for (u32 texture : textures) arrays[texture].AppendUnwritten(6);
  Fastest fastest;
  for (int pass = 0; pass < 3; ++pass) {
    std::fill(filled.begin(), filled.end(), 0u);
    const double start = ThreadMs();
    for (u32 texture : textures) {
      platform::StreamCopy(arrays[texture].ElementAt(i32(filled[texture])), cell, kCellBytes);
      filled[texture] += 6;
    }
    platform::FinishStreamedCopies();
    fastest.Add(ThreadMs() - start);
  }
  return fastest.ms;
}

void BM_AddCellQuadBesideCopy(benchmark::State& state) {
  const std::vector<u32> textures = CellTextures();
  const std::vector<CTerrainBatch::Record> cell(6);
  CTerrainBatchSet set;
  set.Init(20, 1000);
  Fastest indexed;
  for (auto _ : state) {
    set.ResetKind(kTerrainKind);
    const double start = ThreadMs();
    for (u32 texture : textures) set.AddCellQuad(cell.data(), texture, kTerrainKind);
    platform::FinishStreamedCopies();
    indexed.Add(ThreadMs() - start);
  }
  const double copy = ScatteredCopyMs(textures, cell.data());
  state.counters["batches"] = set.InUse(kTerrainKind);
  state.counters["indexed_ms"] = indexed.ms;
  state.counters["copy_ms"] = copy;
  state.counters["floor_ms"] = copy;
  state.counters["ratio_to_copy"] = indexed.ms / (copy > 0 ? copy : 1e-9);
}
BENCHMARK(BM_AddCellQuadBesideCopy)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_UploadAllOnGl(benchmark::State& state) {
  bench_support::GlRenderDevice gl;
  if (!gl.created) {
    state.SkipWithError("no GL device");
    return;
  }
  const std::vector<u32> textures = CellTextures();
  const std::vector<CTerrainBatch::Record> cell(6);
  CTerrainBatchSet set;
  set.Init(20, 1000);
  for (u32 texture : textures) set.AddCellQuad(cell.data(), texture, kTerrainKind);
  set.UploadAll();  // makes the buffers
  Fastest upload;
  for (auto _ : state) {
    const double start = ThreadMs();
    set.UploadAll();
    upload.Add(ThreadMs() - start);
  }
  u64 bytes = 0;
  for (u32 i = 0; i < set.InUse(kTerrainKind); ++i) {
    const CTerrainBatch* batch = set.Batch(kTerrainKind, i);
    bytes += u64(batch->vertices.GetSize()) * 88 + u64(batch->indices.GetSize()) * 2;
  }
  const double copy = bench_support::PlainCopyMs(bytes);
  state.counters["upload_ms"] = upload.ms;
  state.counters["megabytes"] = double(bytes) / 1e6;
  state.counters["copy_ms"] = copy;
  state.counters["ratio_to_copy"] = upload.ms / (copy > 0 ? copy : 1e-9);
}
BENCHMARK(BM_UploadAllOnGl)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
