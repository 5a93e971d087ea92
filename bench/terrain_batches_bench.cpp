// The terrain batch set: AddCellQuad of 25,000 cells over 512 textures (goal: at most 1 ms)
// beside the plain scan of the in-use batches for each cell, measured in the same run (the
// ratio is scan over indexed); and UploadAll of those cells (about 13 MB) on the GL device
// (goal: at most 2 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "gl_render_device.h"
#include "terrain/terrain_batch_sets.h"

namespace {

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

// The search as a scan of the kind's in-use batches, for the reference.
struct ScannedKind {
  std::vector<CRefPtr<CTerrainBatch>> batches;
  std::vector<u32> textures;
  u32 inUse = 0;
  void Add(const CTerrainBatch::Record* vertices, u32 texture) {
    u32 chosen = inUse;
    for (u32 i = 0; i < inUse; ++i) {
      if (textures[i] == texture && u32(batches[i]->indices.GetSize()) / 6 < 1000) {
        chosen = i;
        break;
      }
    }
    if (chosen == inUse) {
      ++inUse;
      if (batches.size() < inUse) {
        batches.emplace_back();
        batches.back().Attach(new CTerrainBatch);
      }
      textures.resize(inUse);
    }
    CTerrainBatch* batch = batches[chosen].Get();
    const u32 first = batch->AddVertex(vertices[0]);
    for (u32 i = 1; i < 6; ++i) batch->AddVertex(vertices[i]);
    for (u32 i : {2u, 1u, 0u, 5u, 4u, 3u}) batch->indices.Add(u16(first + i));
    textures[chosen] = texture;
  }
  void Reset() {
    for (u32 i = 0; i < inUse; ++i) batches[i]->ClearGeometry();
    inUse = 0;
  }
};

void BM_AddCellQuadBesideScan(benchmark::State& state) {
  const std::vector<u32> textures = CellTextures();
  const std::vector<CTerrainBatch::Record> cell(6);
  ScannedKind scanned;
  double scan = 0;
  for (int pass = 0; pass < 2; ++pass) {  // the first pass makes the batches
    scanned.Reset();
    const double start = ThreadMs();
    for (u32 texture : textures) scanned.Add(cell.data(), texture);
    scan = ThreadMs() - start;
  }
  CTerrainBatchSet set;
  set.Init(20, 1000);
  double indexed = 0;
  for (auto _ : state) {
    set.ResetKind(kTerrainKind);
    const double start = ThreadMs();
    for (u32 texture : textures) set.AddCellQuad(cell.data(), texture, kTerrainKind);
    indexed = ThreadMs() - start;
  }
  state.counters["batches"] = set.InUse(kTerrainKind);
  state.counters["indexed_ms"] = indexed;
  state.counters["scan_ms"] = scan;
  state.counters["ratio"] = scan / (indexed > 0 ? indexed : 1e-9);
}
BENCHMARK(BM_AddCellQuadBesideScan)->Iterations(5)->Unit(benchmark::kMillisecond);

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
  double upload = 0;
  for (auto _ : state) {
    const double start = ThreadMs();
    set.UploadAll();
    upload = ThreadMs() - start;
  }
  u64 bytes = 0;
  for (u32 i = 0; i < set.InUse(kTerrainKind); ++i) bytes += u64(set.Batch(kTerrainKind, i)->vertices.GetSize()) * 88;
  state.counters["upload_ms"] = upload;
  state.counters["megabytes"] = double(bytes) / 1e6;
}
BENCHMARK(BM_UploadAllOnGl)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
