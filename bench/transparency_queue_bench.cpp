// CTransparencyQueue::AddTriangle of 30,000 triangles over 50 textures (goal at most 1 ms per
// frame's worth) beside the plainest keyed fill of the same vertex arrays (a hash map from each
// texture to its open bucket, a new bucket when that one is full), measured in the same run;
// the ratio is queue over reference.
#include <benchmark/benchmark.h>

#include <time.h>

#include <unordered_map>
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

// The reference: each texture's open bucket kept in a hash map, a fresh one from the pool when
// it is full.
struct ScanBucket {
  const CTexture* texture = nullptr;
  CRenderBuffer40 buffer;
};

struct KeyedBuckets {
  std::vector<ScanBucket*> used;
  std::vector<ScanBucket*> pool;
  std::unordered_map<const CTexture*, ScanBucket*> open;
  void Clear() {
    for (ScanBucket* bucket : used) bucket->buffer.ClearGeometry();
    used.clear();
    open.clear();
  }
  void Add(const RigidVertex vertices[3], const CTexture* texture) {
    ScanBucket*& bucket = open[texture];
    if (bucket == nullptr || u32(bucket->buffer.indices.GetSize()) / 3 >= kLimit) {
      bucket = pool[used.size()];
      bucket->texture = texture;
      used.push_back(bucket);
    }
    CRenderBuffer40::Record records[3];
    for (int i = 0; i < 3; ++i) records[i] = CRenderBuffer40::Record::From(vertices[i]);
    const u32 first = bucket->buffer.AddVertices(records, 3);
    for (u32 i = 0; i < 3; ++i) bucket->buffer.indices.Add(u16(first + i));
  }
};

void BM_AddTriangleBesideKeyedFill(benchmark::State& state) {
  std::vector<CTexture*> textures;
  for (int t = 0; t < kTextures; ++t) textures.push_back(CTexture::Create(1, 1, 1, 0, nullptr, -1));
  RigidVertex vertices[3];
  std::vector<ScanBucket> scanStorage(kTriangles / kLimit + kTextures);
  KeyedBuckets keyed;
  for (ScanBucket& bucket : scanStorage) keyed.pool.push_back(&bucket);
  double scanMs = 0;
  for (int round = 0; round < 3; ++round) {  // the first round grows the storage
    keyed.Clear();
    const double start = ThreadMs();
    for (int i = 0; i < kTriangles; ++i) keyed.Add(vertices, textures[i % kTextures]);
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
  state.counters["keyed_fill_ms"] = scanMs;
  state.counters["queue_over_keyed_fill"] = scanMs > 0 ? queueMs / scanMs : 0;
}
BENCHMARK(BM_AddTriangleBesideKeyedFill)->Unit(benchmark::kMillisecond);

}  // namespace
