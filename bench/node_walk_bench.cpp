// Walking the nodes of 2,000 objects of 15 nodes each, as the drawing does once a frame:
// nested levels, rotors, a barrel, rotation, translation and scale keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_meshes.h"
#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/node_walk.h"

namespace {

constexpr int kObjects = 2000;

void BM_WalkNodes(benchmark::State& state) {
  BuildMathTables();
  const std::string text = FifteenNodeMeshText();
  CMeshObject mesh;
  CNarrowString message;
  if (!ParseMeshTextMemory(mesh, text.data(), u32(text.size()), "Meshes\\Bench.aod", -1, message)) {
    state.SkipWithError(message.Text());
    return;
  }
  double seconds = 0;
  float sink = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int object = 0; object < kObjects; ++object) {
      for (u16& frame : mesh.currentFrames) frame = u16(object & 7);
      CurrentWorldMatrix = AxesFromAngles(u8(object), 0, 0);
      ObjectRotorAngle = u32(object) & 255;
      ObjectBarrelAngle = u32(object * 3) & 255;
      AddMeshRootTranslation(mesh);
      WalkNodeTransforms(mesh, kLogicNodeView, [&](const CMeshNode&) {
        sink += CurrentWorldMatrix.m[3][0];
        return true;
      });
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["nodes"] = double(mesh.GetNodeCount());
  state.counters["walk_ms"] = 1000.0 * seconds / double(state.iterations());
}
BENCHMARK(BM_WalkNodes)->Unit(benchmark::kMillisecond);

}  // namespace
