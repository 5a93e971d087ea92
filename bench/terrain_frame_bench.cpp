// The terrain's frame pre-pass and lights. PrepareFrame on a flat 256 x 256 level at view
// distance 80 (about 25,000 cells; goal at most 1.0 ms) and over all cells with two smoothing
// passes (goal at most 1.5 ms), each beside a plain projection of every grid point within the
// view distance measured in the same run (the ratio is the pre-pass over plain); 200 point and 50 line lights (goal at
// most 0.2 ms) beside the same lights with a Euclidean distance in place of the octagonal one
// (the ratio is the lights over that reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gl_render_device.h"
#include "mesh/camera.h"
#include "render/render_state.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/visible_cells.h"

namespace {

using bench_support::ThreadMs;

void AimAt(float distance, float pitch) {
  CurrentView.left = CurrentView.top = 0;
  CurrentView.right = 1024;
  CurrentView.bottom = 768;
  CurrentView.centreX = 512.0f;
  CurrentCamera.x = CurrentCamera.y = 128.0f;
  CurrentCamera.height = 8.0f;
  CurrentCamera.distance = distance;
  CurrentCamera.yawRotation[0] = 1.0f;
  CurrentCamera.yawRotation[1] = 0.0f;
  CurrentCamera.pitchRotation[0] = std::cos(pitch);
  CurrentCamera.pitchRotation[1] = std::sin(pitch);
}

void FlatLevel() {
  std::fill(std::begin(cellMaps.altitude), std::end(cellMaps.altitude), u16(2048));
  CTerrainX::cellLights.SetSize(kMapCells);
}

// Every grid point within the view distance of the camera's ground point (the square around
// it) through the view-projection with the division by w: what a cull without the flood fill
// would do. The least of five passes, the first touching the output.
double PlainProjection(float viewDistance) {
  CCamera::BuildViewProjection();
  const platform::gfx::GfxMatrix& m = cameraMatrices.viewProjection;
  static CScreenPoint out[kMapCells];
  const i32 reach = i32(viewDistance);
  const i32 cx = i32(CurrentCamera.x), cy = i32(CurrentCamera.y);
  const i32 x0 = std::max(0, cx - reach), x1 = std::min(kMapSize, cx + reach);
  const i32 y0 = std::max(0, cy - reach), y1 = std::min(kMapSize, cy + reach);
  double best = 1e30;
  for (int pass = 0; pass < 5; ++pass) {
    const double start = ThreadMs();
    for (i32 x = x0; x < x1; ++x) {
      for (i32 y = y0; y < y1; ++y) {
        const float z = float(cellMaps.altitude[CellIndex(x, y)]) / 256.0f;
        const float w = float(x) * m.m[0][3] + float(y) * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        out[VisibilityIndex(x, y)] = {(float(x) * m.m[0][0] + float(y) * m.m[1][0] + z * m.m[2][0] + m.m[3][0]) / w,
                                      (float(x) * m.m[0][1] + float(y) * m.m[1][1] + z * m.m[2][1] + m.m[3][1]) / w};
      }
    }
    benchmark::DoNotOptimize(out);
    if (pass > 0) best = std::min(best, ThreadMs() - start);
  }
  return best;
}

void RunPrepareFrame(benchmark::State& state, float viewDistance, u32 smoothing, float cameraDistance) {
  FlatLevel();
  AimAt(cameraDistance, 0.35f);
  VisibleCells.viewDistance = viewDistance;
  FogSmoothPasses = smoothing;
  const double plain = PlainProjection(viewDistance);
  double prepared = 0;
  for (auto _ : state) {
    const double start = ThreadMs();
    CTerrainX::PrepareFrame();
    prepared = ThreadMs() - start;
  }
  // The steps on their own, after the last frame.
  double start = ThreadMs();
  CTerrainX::CullView();
  state.counters["cull_ms"] = ThreadMs() - start;
  start = ThreadMs();
  CTerrainX::ComputeDarkness();
  state.counters["darkness_ms"] = ThreadMs() - start;
  start = ThreadMs();
  PickGroundCell(VisibleCells.areaCopy, 128.0f, 128.0f);
  state.counters["pick_ms"] = ThreadMs() - start;
  state.counters["cells"] = VisibleCells.acceptedCount;
  state.counters["prepare_ms"] = prepared;
  state.counters["plain_ms"] = plain;
  state.counters["ratio"] = prepared / (plain > 0 ? plain : 1e-9);
  FogSmoothPasses = 0;
  VisibleCells.viewDistance = kDefaultViewDistance;
}

void BM_PrepareFrameAtViewDistance80(benchmark::State& state) { RunPrepareFrame(state, 80.0f, 0, 400.0f); }
BENCHMARK(BM_PrepareFrameAtViewDistance80)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PrepareFrameAllCellsTwoSmoothingPasses(benchmark::State& state) {
  RunPrepareFrame(state, 400.0f, 2, 500.0f);
}
BENCHMARK(BM_PrepareFrameAllCellsTwoSmoothingPasses)->Iterations(20)->Unit(benchmark::kMillisecond);

struct CBenchLight {
  i32 fx, fy, fz;
};

std::vector<CBenchLight> ScatteredLights(u32 count, u32 seed) {
  std::vector<CBenchLight> lights(count);
  for (CBenchLight& light : lights) {
    seed = seed * 1103515245u + 12345u;
    light.fx = i32(64 * 256 + (seed >> 8) % (128 * 256));
    seed = seed * 1103515245u + 12345u;
    light.fy = i32(64 * 256 + (seed >> 8) % (128 * 256));
    light.fz = 2048 + 256;
  }
  return lights;
}

// The point light with a Euclidean distance, for the reference.
void EuclideanPointLight(const CBenchLight& light, const float colour[3]) {
  const i32 cx = light.fx >> 8, cy = light.fy >> 8;
  for (i32 row = std::max(cy - 5, 0); row < std::min(cy + 7, 255); ++row) {
    for (i32 col = std::max(cx - 5, 0); col < std::min(cx + 7, 255); ++col) {
      const double a = light.fx - 256 * col, b = light.fy - 256 * row, c = light.fz - cellMaps.altitude[CellIndex(col, row)];
      const double d = std::sqrt(a * a + b * b + c * c) / 256.0;
      double t = 1.0 / (d * d + 1.0);
      if (t < 0.05) t = 0.0;
      CCellLight& cell = CTerrainX::cellLights[CellIndex(col, row)];
      cell.r = std::max(cell.r, float(colour[0] * t));
      cell.g = std::max(cell.g, float(colour[1] * t));
      cell.b = std::max(cell.b, float(colour[2] * t));
    }
  }
}

void BM_PointAndLineLights(benchmark::State& state) {
  FlatLevel();
  VisibleCells.areaCopy = {40, 40, 215, 215};
  const std::vector<CBenchLight> points = ScatteredLights(200, 7);
  const std::vector<CBenchLight> lines = ScatteredLights(100, 11);
  const float colour[3] = {0.8f, 0.6f, 0.3f};
  const double referenceStart = ThreadMs();
  for (const CBenchLight& light : points) EuclideanPointLight(light, colour);
  const double reference = ThreadMs() - referenceStart;
  double lit = 0;
  for (auto _ : state) {
    const double start = ThreadMs();
    for (const CBenchLight& light : points) CTerrainX::AddPointLight(light.fx, light.fy, light.fz, colour);
    for (u32 i = 0; i < 50; ++i) {
      const CBenchLight& a = lines[2 * i];
      const CBenchLight& b = lines[2 * i + 1];
      CTerrainX::AddLineLight(a.fx, a.fy, b.fx, b.fy, 0.2f, 0.2f, 0.1f);
    }
    lit = ThreadMs() - start;
  }
  state.counters["lights_ms"] = lit;
  state.counters["euclidean_points_ms"] = reference;
  state.counters["ratio"] = lit / (reference > 0 ? reference : 1e-9);
}
BENCHMARK(BM_PointAndLineLights)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
