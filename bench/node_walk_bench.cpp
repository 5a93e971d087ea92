// Walking the nodes of 2,000 objects of 15 nodes each, as the drawing does once a frame:
// nested levels, rotors, a barrel, rotation, translation and scale keys; against the plainest
// form of the same work, one affine product per node with its parent's (ratio_to_products).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <string>

#include "bench_meshes.h"
#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/node_walk.h"

namespace {

constexpr int kObjects = 2000;

// Each node's transform the product of its parent's and its own, nodes in order, for every
// object: the least the walk must compute. Node transforms are affine, so the plain form is a
// 3 x 3 rotation product and a translation, not a full 4 x 4 product. The least of three passes.
double PlainProductsMs(i32 nodes) {
  struct Affine {
    float r[3][3];
    float t[3];
  };
  std::vector<Affine> local(static_cast<size_t>(nodes)), world(static_cast<size_t>(nodes) + 1);
  for (i32 n = 0; n < nodes; ++n) {
    Affine& a = local[size_t(n)];
    for (i32 i = 0; i < 3; ++i) {
      for (i32 j = 0; j < 3; ++j) a.r[i][j] = float(i == j) + 0.01f * float(n + i - j);
      a.t[i] = 0.1f * float(n + i);
    }
  }
  double best = 1e30;
  for (int pass = 0; pass < 3; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (int object = 0; object < kObjects; ++object) {
      Affine& root = world[0];
      for (i32 i = 0; i < 3; ++i) {
        for (i32 j = 0; j < 3; ++j) root.r[i][j] = float(i == j) * float(1 + (object & 7));
        root.t[i] = float(object & 15);
      }
      for (i32 n = 0; n < nodes; ++n) {
        const Affine& parent = world[size_t(n / 2)];
        const Affine& own = local[size_t(n)];
        Affine& out = world[size_t(n) + 1];
        for (i32 i = 0; i < 3; ++i) {
          for (i32 j = 0; j < 3; ++j) {
            float sum = 0;
            for (i32 k = 0; k < 3; ++k) sum += own.r[i][k] * parent.r[k][j];
            out.r[i][j] = sum;
          }
          float moved = parent.t[i];
          for (i32 k = 0; k < 3; ++k) moved += own.t[k] * parent.r[k][i];
          out.t[i] = moved;
        }
      }
      benchmark::DoNotOptimize(world.data());
      benchmark::ClobberMemory();
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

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
  const double walkMs = 1000.0 * seconds / double(state.iterations());
  const double productsMs = PlainProductsMs(mesh.GetNodeCount());
  state.counters["nodes"] = double(mesh.GetNodeCount());
  state.counters["walk_ms"] = walkMs;
  state.counters["products_ms"] = productsMs;
  state.counters["ratio_to_products"] = productsMs > 0 ? walkMs / productsMs : 0;
}
BENCHMARK(BM_WalkNodes)->Unit(benchmark::kMillisecond);

}  // namespace
