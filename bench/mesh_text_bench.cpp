// Parsing 200 mesh texts of 2,000 faces each from memory, and loading them through the mesh
// cache from an archive; reports meshes per second and the ratio against reading the same
// texts line by line, the floor any parser has to pay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/virtual_file.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_console.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "support/mesh_files.h"

#include "bench_meshes.h"
#include "mesh_text_lines.h"

namespace {

// Measures mesh loading in two ways, each against reading the same lines and only counting them.
// One benchmark parses generated texts straight from memory; the other puts those texts in an
// archive and asks the mesh cache for each by name. Each round takes three clock readings, so the
// work and its floor run back to back, and the sums over the rounds give the rate and the ratio.
constexpr int kMeshes = 200;
constexpr int kFaces = 2000;
constexpr int kGrid = 32;

std::string GridMesh(int seed) {
  std::string text = "Globals\n{\nPlugIn 133\n}\nMaterials 2\n{\nTexture a.tex\nTexture b.tex\n}\n";
  text += "Object Body" + std::to_string(seed) + "\n{\nPosition 0,0,0\n";
  return text + GridGeometry(kGrid, seed, kFaces, 2) + "}\n";
}

// Built on the first call and kept for both benchmarks; each calls this before its first clock
// reading, so making the texts is not timed.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kMeshes; ++i) made.push_back(GridMesh(i));
    return made;
  }();
  return texts;
}

void BM_ParseMeshTexts(benchmark::State& state) {
  const auto& texts = Texts();
  double parseSeconds = 0;
  double readSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
      // Mesh and message are new for each text, so their construction and destruction count as
      // parse time.
      CMeshObject mesh;
      CNarrowString message;
      benchmark::DoNotOptimize(ParseMeshTextMemory(mesh, text.data(), u32(text.size()),
                                                   "Meshes\\Bench.aod", -1, message));
    }
    const auto parsed = std::chrono::steady_clock::now();
    for (const std::string& text : texts) benchmark::DoNotOptimize(ReadMeshTextLines(text));
    const auto read = std::chrono::steady_clock::now();
    parseSeconds += std::chrono::duration<double>(parsed - start).count();
    readSeconds += std::chrono::duration<double>(read - parsed).count();
  }
  // For example, 10 rounds in 0.5 seconds of parsing give 200 * 10 / 0.5 = 4000 meshes per second.
  state.counters["meshes_per_second"] = double(kMeshes) * double(state.iterations()) / parseSeconds;
  state.counters["ratio_to_line_reading"] = parseSeconds / readSeconds;
}
BENCHMARK(BM_ParseMeshTexts)->Unit(benchmark::kMillisecond);

std::string GridName(int i) { return "Grid" + std::to_string(i); }

// Opens the file by name as well as reading it, so the floor for the cache benchmark includes the
// cost of opening.
i64 ReadFileLines(const std::string& name) {
  CVirtualFile file(("Meshes\\" + name + ".aod").c_str(), kModeRead | kModeText);
  CMeshTextReader reader(file, "Meshes\\Bench.aod");
  i64 lines = 0;
  while (*reader.Next()) ++lines;
  return lines;
}

void BM_LoadMeshesThroughTheCache(benchmark::State& state) {
  fixture::MeshArchive files;
  for (int i = 0; i < kMeshes; ++i) files.Put("Meshes\\" + GridName(i) + ".aod", Texts()[i]);
  files.Mount();
  preloadMeshes = 0;  // each mesh goes with its last release, so every round loads anew
  double loadSeconds = 0;
  double readSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeshes; ++i) {
      CMesh* mesh = CMesh::GetByName(GridName(i).c_str(), -1);
      benchmark::DoNotOptimize(mesh);
      // Gives back the reference within the timed span, so the cost of letting the mesh go is part
      // of the load figure.
      if (mesh) mesh->Release();
    }
    const auto loaded = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeshes; ++i) benchmark::DoNotOptimize(ReadFileLines(GridName(i)));
    const auto read = std::chrono::steady_clock::now();
    loadSeconds += std::chrono::duration<double>(loaded - start).count();
    readSeconds += std::chrono::duration<double>(read - loaded).count();
  }
  // The setting is global, so it is put back to 1 for whatever runs later in the same process.
  preloadMeshes = 1;
  state.counters["meshes_per_second"] = double(kMeshes) * double(state.iterations()) / loadSeconds;
  state.counters["ratio_to_line_reading"] = loadSeconds / readSeconds;
}
BENCHMARK(BM_LoadMeshesThroughTheCache)->Unit(benchmark::kMillisecond);

}  // namespace
