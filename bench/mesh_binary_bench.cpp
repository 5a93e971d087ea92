// Loading a mesh object of about 1 MB from its binary form, against a bare copy of the same
// bytes into fresh memory (what any load must at least do: read every byte and put it in
// memory of its own); reports the load's milliseconds and the ratio to the copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"

#include "bench_meshes.h"

namespace {

constexpr int kParts = 12;
constexpr int kGrid = 32;
constexpr int kFaces = 2 * (kGrid - 1) * (kGrid - 1);

// One child object per part, each a grid in kFaces triangles.
std::string PartedMesh() {
  std::string text = "Globals\n{\nPlugIn 133\n}\nMaterials 1\n{\nTexture a.tex\n}\nObject Body\n{\n";
  for (int part = 0; part < kParts; ++part) {
    text += "Object Part" + std::to_string(part) + "\n{\nPosition " + std::to_string(part) + ",0,0\n";
    text += GridGeometry(kGrid, part, kFaces, 1) + "}\n";
  }
  return text + "}\n";
}

struct CBinaryFixture {
  std::string text = PartedMesh();
  std::vector<u8> binary;

  CBinaryFixture() {
    CMeshObject mesh;
    CNarrowString message;
    if (!ParseMeshTextMemory(mesh, text.data(), u32(text.size()), "Meshes\\Bench.aod", -1, message)) return;
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CMemoryStream out(&buffer, &size, kModeWrite);
      mesh.SaveBinary(out);
    }
    binary.assign(buffer, buffer + size);
    delete[] buffer;
  }
};

// Reading leaves the buffer as it is.
bool LoadBinary(std::vector<u8>& bytes) {
  u8* data = bytes.data();
  u32 size = u32(bytes.size());
  CMeshObject mesh;
  CMemoryStream in(&data, &size, kModeRead);
  return mesh.LoadBinary(in);
}

void BM_LoadBinaryMesh(benchmark::State& state) {
  static CBinaryFixture fixture;
  double loadSeconds = 0;
  double copySeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LoadBinary(fixture.binary));
    const auto loaded = std::chrono::steady_clock::now();
    {
      std::vector<u8> copy(fixture.binary.size());
      std::memcpy(copy.data(), fixture.binary.data(), copy.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
    const auto copied = std::chrono::steady_clock::now();
    loadSeconds += std::chrono::duration<double>(loaded - start).count();
    copySeconds += std::chrono::duration<double>(copied - loaded).count();
  }
  state.counters["binary_bytes"] = double(fixture.binary.size());
  state.counters["load_ms"] = 1000.0 * loadSeconds / double(state.iterations());
  state.counters["copy_ms"] = 1000.0 * copySeconds / double(state.iterations());
  state.counters["ratio_to_copy"] = loadSeconds / copySeconds;
}
BENCHMARK(BM_LoadBinaryMesh)->Unit(benchmark::kMillisecond);

}  // namespace
