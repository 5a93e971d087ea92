// CCamera::SetPosition in a cliff (goal at most 0.5 ms: terrain avoidance lowers the pitch all
// the way) and on flat ground (goal at most 5 us), beside the same work done plainly in the
// same run: as many pitch steps as the call took, each its sine and cosine and one ground
// height by the plain 5 x 5 sums of every corner, and the one height at the camera's point
// (ratio); one plain height alone is printed too. The check that the shared-block sums give the
// plain sums' heights over the whole world is printed as sums_equal.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_ground.h"

namespace {

double CameraThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The ground height as the rule states it: each corner's window summed cell by cell.
float PlainGroundHeight(const CCameraGround& g, float x, float y) {
  const i32 ci = i32(x);
  const i32 cj = i32(y);
  auto corner = [&](i32 i, i32 j) {
    i32 sum = 0;
    for (i32 a = std::max(i - 2, g.world.x0); a <= std::min(i + 2, g.world.x1 - 1); ++a)
      for (i32 b = std::max(j - 2, g.world.y0); b <= std::min(j + 2, g.world.y1 - 1); ++b)
        sum += CameraCellHeight(g.layer, a, b);
    return std::max(sum / 25, CameraCellHeight(g.layer, i, j));
  };
  const float fx = x - float(ci);
  const float fy = y - float(cj);
  const float top = float(corner(ci, cj)) + float(corner(ci + 1, cj) - corner(ci, cj)) * fx;
  const float bottom = float(corner(ci, cj + 1)) + float(corner(ci + 1, cj + 1) - corner(ci, cj + 1)) * fx;
  return (top + (bottom - top) * fy) / 256.0f;
}

// The pitch step of the terrain avoidance, a hundredth of a degree.
constexpr float kPitchStep = 0.000174533f;

// SetPosition's work done plainly: the height under the camera, then per pitch step the step's
// sine and cosine and the plain height of a point on the line towards the eye.
float PlainSetPositionWork(const CCameraGround& g, float x, float y, float pitch, int steps) {
  float sum = PlainGroundHeight(g, x, y);
  for (int s = 0; s < steps; ++s) {
    pitch -= kPitchStep;
    const float sp = std::sin(pitch);
    const float cp = std::cos(pitch);
    sum += cp + PlainGroundHeight(g, x, y + 7.0f * sp);
  }
  return sum;
}

void ShapeGround(bool cliff) {
  std::fill(std::begin(cellMaps.altitude), std::end(cellMaps.altitude), u16(0));
  if (!cliff) return;
  for (i32 y = 34; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(8000 + (x * 37 + y * 11) % 97);
}

template <typename Call>
double CameraNsPerCall(Call call, int calls) {
  const double start = CameraThreadNs();
  for (int i = 0; i < calls; ++i) call();
  return (CameraThreadNs() - start) / calls;
}

void RunSetPosition(benchmark::State& state, bool cliff, int calls) {
  ShapeGround(cliff);
  CLevel level;
  level.rect = {0, 0, 64, 64};
  worlds[0] = &level;
  CCamera camera;
  camera.world = 0;
  camera.snapHeight = 1;
  CCameraGround ground;
  ground.world = level.rect;
  bool equal = true;
  for (float y = 1.5f; y < 62.0f; y += 0.75f)
    for (float x = 1.5f; x < 62.0f; x += 0.75f)
      equal = equal && CameraGroundHeight(ground, x, y) == PlainGroundHeight(ground, x, y);
  float px = 30.3f;
  const double plain = CameraNsPerCall(
      [&] {
        benchmark::DoNotOptimize(px);
        benchmark::DoNotOptimize(PlainGroundHeight(ground, px, 30.6f));
      },
      200000);
  double position = 0;
  for (auto _ : state) {
    position = CameraNsPerCall(
        [&] {
          CCamera::SetPosition(camera, 30.0f, 30.0f, 10.0f, 0.0f, 1.0f, 1);
          benchmark::DoNotOptimize(camera);
        },
        calls);
  }
  // The steps the call took: its pitch from the requested 1.0 down to the final one, and one
  // sample more for each of the three points on the line towards the eye.
  const int steps = int(std::lround((1.0 - double(camera.pitch)) / double(kPitchStep))) + 3;
  const double plainWork = CameraNsPerCall(
      [&] {
        benchmark::DoNotOptimize(px);
        benchmark::DoNotOptimize(PlainSetPositionWork(ground, px, 30.0f, 1.0f, steps));
      },
      calls);
  worlds[0] = nullptr;
  ShapeGround(false);
  state.counters["set_position_us"] = position / 1000.0;
  state.counters["plain_ground_ns"] = plain;
  state.counters["plain_same_work_us"] = plainWork / 1000.0;
  state.counters["pitch_steps"] = steps;
  state.counters["ratio"] = position / (plainWork > 0 ? plainWork : 1e-9);
  state.counters["final_pitch"] = double(camera.pitch);
  state.counters["sums_equal"] = equal ? 1 : 0;
}

void BM_SetPositionInACliff(benchmark::State& state) { RunSetPosition(state, true, 200); }
BENCHMARK(BM_SetPositionInACliff)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SetPositionOnFlatGround(benchmark::State& state) { RunSetPosition(state, false, 20000); }
BENCHMARK(BM_SetPositionOnFlatGround)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
