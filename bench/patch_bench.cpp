// Curved patches. The tessellation pass over 100 four-sided patches (a 10 x 10 bulged sheet) at
// level 15, whose budget gives 12 segments, with the point grid (goal at most 30 ms), beside the
// same position and texture point queries answered by the linear search the grid stands for;
// and the demo's patched meshes (the barracks and the soldier at levels 3, 1 and 0) parsed from
// their texts as a load does (goal at most 5 ms for all six), beside reading the same texts line
// by line, the floor any parser pays. All in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo_data/demo_meshes.h"
#include "gl_render_device.h"
#include "mesh_text_lines.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_text.h"
#include "mesh/patch_pass.h"
#include "mesh/patch_tables.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace {

using bench_support::ThreadMs;

constexpr int kSide = 10;
constexpr int kRounds = 5;

// Square (x, y) of the sheet: corners, then two handles per edge lifted into a bump.
void AddSheetPatch(int x, int y) {
  CMeshVec3 buffer[kQuadPatchBufferPoints];
  const float cx[4] = {float(x), float(x + 1), float(x + 1), float(x)};
  const float cy[4] = {float(y), float(y), float(y + 1), float(y + 1)};
  const auto height = [](float px, float py) { return 0.4f * std::sin(px * 0.7f) * std::cos(py * 0.5f); };
  for (int k = 0; k < 4; ++k) {
    buffer[k] = {cx[k], cy[k], height(cx[k], cy[k])};
    buffer[4 + k] = {cx[k] / kSide, cy[k] / kSide, 0};
    const int to = (k + 1) % 4;
    for (int h = 0; h < 2; ++h) {
      const float f = h == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
      const float px = cx[k] + (cx[to] - cx[k]) * f, py = cy[k] + (cy[to] - cy[k]) * f;
      buffer[8 + 2 * k + h] = {px, py, height(px, py) + 0.1f};
      buffer[16 + 2 * k + h] = {px / kSide, py / kSide, 0};
    }
  }
  AddQuadPatch(buffer, 0, 0);
}

template <class Point>
bool Near(const Point& a, const Point& b);
template <>
bool Near(const CMeshVec3& a, const CMeshVec3& b) {
  return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f;
}
template <>
bool Near(const CMeshVec2& a, const CMeshVec2& b) {
  return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f;
}

template <class Point>
void LinearAddOrFind(std::vector<Point>& table, const Point& p) {
  for (const Point& entry : table)
    if (Near(entry, p)) return;
  table.push_back(p);
}

// The points the pass looked up, in its order: each patch's (n + 1)² grid points, rebuilt from
// the triangles of its cells.
void QueriesOfThePass(int n, std::vector<CMeshVec3>& positions, std::vector<CMeshVec2>& uvs) {
  const int perPatch = 2 * n * n;
  for (int patch = 0; patch < PatchTriangles.GetSize() / perPatch; ++patch) {
    std::vector<int> p((n + 1) * (n + 1)), t((n + 1) * (n + 1));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const CPatchTriangle& abc = PatchTriangles[patch * perPatch + 2 * (i * n + j)];
        const CPatchTriangle& bdc = PatchTriangles[patch * perPatch + 2 * (i * n + j) + 1];
        const int a = i * (n + 1) + j;
        const int at[4] = {a, a + 1, a + n + 1, a + n + 2};
        const int position[4] = {abc.position[0], abc.position[1], abc.position[2], bdc.position[1]};
        const int texcoord[4] = {abc.texcoord[0], abc.texcoord[1], abc.texcoord[2], bdc.texcoord[1]};
        for (int k = 0; k < 4; ++k) p[at[k]] = position[k], t[at[k]] = texcoord[k];
      }
    for (size_t k = 0; k < p.size(); ++k) {
      positions.push_back(PatchPositions[p[k]]);
      uvs.push_back(PatchUVs[t[k]]);
    }
  }
}

void BM_HundredQuadsAtLevel15(benchmark::State& state) {
  ReleasePatches();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) AddSheetPatch(x, y);
  const int n = PatchSegments(15, 0, kSide * kSide);
  double grid = 0, linear = 0;
  for (auto _ : state) {
    grid = linear = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      const double start = ThreadMs();
      TessellatePatches(15);
      grid = std::min(grid, ThreadMs() - start);
    }
    std::vector<CMeshVec3> positions;
    std::vector<CMeshVec2> uvs;
    QueriesOfThePass(n, positions, uvs);
    for (int round = 0; round < kRounds; ++round) {
      std::vector<CMeshVec3> positionTable;
      std::vector<CMeshVec2> uvTable;
      const double start = ThreadMs();
      for (size_t k = 0; k < positions.size(); ++k) {
        LinearAddOrFind(positionTable, positions[k]);
        LinearAddOrFind(uvTable, uvs[k]);
      }
      benchmark::DoNotOptimize(positionTable.size());
      linear = std::min(linear, ThreadMs() - start);
    }
  }
  state.counters["segments"] = n;
  state.counters["triangles"] = PatchTriangles.GetSize();
  state.counters["positions"] = PatchPositions.GetSize();
  state.counters["pass_with_grid_ms"] = grid;
  state.counters["linear_search_alone_ms"] = linear;
  state.counters["goal_ms"] = 30;
  ReleasePatches();
  ClearPatchTables();
}
BENCHMARK(BM_HundredQuadsAtLevel15)->Unit(benchmark::kMillisecond)->Iterations(1);

// The demo's meshes with curved patches.
bool Patched(const demo_data::DemoMesh& demo) { return demo.name == "Barracks" || demo.name == "Soldier"; }

void BM_DemoPatchedMeshesAtLoad(benchmark::State& state) {
  std::vector<demo_data::DemoMesh> meshes;
  std::string error;
  demo_data::BuildDemoMeshes(
      testing_support::TempFolder::ReadText(testing_support::SourceTreePath("data/demo/meshes.txt")), meshes, error);
  double best = 1e30, bestReading = 1e30;
  i32 triangles = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      triangles = 0;
      const double start = ThreadMs();
      for (const demo_data::DemoMesh& demo : meshes) {
        if (!Patched(demo)) continue;
        for (const i32 level : {3, 1, 0}) {
          CMeshObject mesh;
          CNarrowString message;
          ParseMeshTextMemory(mesh, demo.text.data(), u32(demo.text.size()), demo.name.c_str(), level, message);
          for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) triangles += node->triangles.GetSize();
        }
      }
      const double parsed = ThreadMs();
      for (const demo_data::DemoMesh& demo : meshes) {
        if (!Patched(demo)) continue;
        for (int level = 0; level < 3; ++level) benchmark::DoNotOptimize(ReadMeshTextLines(demo.text));
      }
      best = std::min(best, parsed - start);
      bestReading = std::min(bestReading, ThreadMs() - parsed);
    }
  }
  state.counters["six_meshes_ms"] = best;
  state.counters["line_reading_ms"] = bestReading;
  state.counters["ratio_to_line_reading"] = bestReading > 0 ? best / bestReading : 0;
  state.counters["triangles"] = triangles;
  state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_DemoPatchedMeshesAtLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
