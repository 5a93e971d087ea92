// Walking the nodes of 2,000 objects of 15 nodes each, as the drawing does once a frame:
// nested levels, rotors, a barrel, rotation, translation and scale keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/node_walk.h"

namespace {

constexpr int kObjects = 2000;

// A root, then seven pairs of nodes, each a node with a child.
std::string FifteenNodes() {
  std::string text = "Globals\n{\nPlugIn 133\n}\nMaterials 0\n{\n}\nObject Root\n{\n";
  for (int pair = 0; pair < 7; ++pair) {
    text += "Object Arm" + std::to_string(pair) + "\n{\nPosition 1,0,0.5\n";
    if (pair % 3 == 0) text += "Rotor 1\n";
    if (pair % 3 == 1) text += "Barrel 0.5\n";
    text += "Animation " + std::to_string(pair % 4) +
            ",8\n{\nTcbRotation 0,0,0,1,0\nTcbRotation 7,0,0,1,3\nTranslation 0,1,0,0\nTranslation 7,2,0,0\n"
            "TcbScale 0,1,1,1\nTcbScale 7,2,2,2\n}\n";
    text += "Object Hand" + std::to_string(pair) + "\n{\nPosition 0,1,0\n}\n}\n";
  }
  return text + "}\n";
}

void BM_WalkNodes(benchmark::State& state) {
  BuildMathTables();
  const std::string text = FifteenNodes();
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
