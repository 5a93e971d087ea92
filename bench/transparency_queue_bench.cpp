// CTransparencyQueue::AddTriangle of 30,000 triangles over 50 textures (goal at most 1 ms per
// frame's worth) beside a first-match scan over the used buckets filling the same vertex
// arrays, measured in the same run; the ratio is queue over scan.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "render/texture_cache.h"
#include "render/transparency_queue.h"

namespace {

constexpr int kTriangles = 30000;
constexpr int kTextures = 50;
constexpr u32 kLimit = 1000;

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The reference: buckets searched in order for the first of the same texture with room.
struct ScanBucket {
  const CTexture* texture = nullptr;
  u32 frameCode = 0;
  CRenderBuffer40 buffer;
};

void ScanAdd(std::vector<ScanBucket*>& used, std::vector<ScanBucket*>& pool, const RigidVertex vertices[3],
             const CTexture* texture) {
  ScanBucket* bucket = nullptr;
  for (ScanBucket* candidate : used) {
    if (candidate->texture == texture && candidate->frameCode == 0 &&
        u32(candidate->buffer.indices.GetSize()) / 3 < kLimit) {
      bucket = candidate;
      break;
    }
  }
  if (bucket == nullptr) {
    bucket = pool[used.size()];
    bucket->texture = texture;
    used.push_back(bucket);
  }
  CRenderBuffer40::Record records[3];
  for (int i = 0; i < 3; ++i) records[i] = CRenderBuffer40::Record::From(vertices[i]);
  const u32 first = bucket->buffer.AddVertices(records, 3);
  for (u32 i = 0; i < 3; ++i) bucket->buffer.indices.Add(u16(first + i));
}

void BM_AddTriangleBesideFirstMatchScan(benchmark::State& state) {
  std::vector<CTexture*> textures;
  for (int t = 0; t < kTextures; ++t) textures.push_back(CTexture::Create(1, 1, 1, 0, nullptr, -1));
  RigidVertex vertices[3];
  std::vector<ScanBucket> scanStorage(kTriangles / kLimit + kTextures);
  std::vector<ScanBucket*> pool;
  for (ScanBucket& bucket : scanStorage) pool.push_back(&bucket);
  std::vector<ScanBucket*> used;
  double scanMs = 0;
  for (int round = 0; round < 3; ++round) {  // the first round grows the storage
    for (ScanBucket* bucket : used) bucket->buffer.ClearGeometry();
    used.clear();
    const double start = ThreadMs();
    for (int i = 0; i < kTriangles; ++i) ScanAdd(used, pool, vertices, textures[i % kTextures]);
    scanMs = ThreadMs() - start;
  }
  CTransparencyQueue queue;
  queue.Init(20, kLimit);
  double queueMs = 0;
  for (auto _ : state) {
    queue.Clear();
    const double start = ThreadMs();
    for (int i = 0; i < kTriangles; ++i) queue.AddTriangle(vertices, textures[i % kTextures], 0);
    queueMs = ThreadMs() - start;
    benchmark::DoNotOptimize(queue.QueuedTriangles());
  }
  queue.Clear();
  for (CTexture* texture : textures) texture->Release();
  state.counters["queue_ms"] = queueMs;
  state.counters["scan_ms"] = scanMs;
  state.counters["queue_over_scan"] = scanMs > 0 ? queueMs / scanMs : 0;
}
BENCHMARK(BM_AddTriangleBesideFirstMatchScan)->Unit(benchmark::kMillisecond);

}  // namespace
