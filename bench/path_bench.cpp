// Path finding on a 256 x 256 maze: a unit's route request (new searches, unreachable goals
// among them), the air flood of a whole level and the update of one sector. Each prints its
// p50 and p99; the flood also the ratio of its p50 to a plain breadth-first search over the
// same cells timed in the same run. The route and the sector update print their figures alone
// (the label says why).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "gamedata/air_flood.h"
#include "gamedata/route_search.h"
#include "support/path_maps.h"

namespace {

using testing_support::CPathWorld;
using Clock = std::chrono::steady_clock;

constexpr u16 kKindCosts[16] = {4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u16 kMarkerCosts[8] = {0, 64, 256, 4096, 65535, 65535, 65535, 0};

// A maze with a sealed chamber, so some goals cannot be reached.
CPathWorld& Maze() {
  static CPathWorld* world = [] {
    auto* w = new CPathWorld;
    testing_support::CarveMaze(w->Interior(), 4242);
    testing_support::FillKind({160, 160, 200, 200}, testing_support::kWallKind);
    testing_support::FillKind({162, 162, 198, 198}, 0);
    // Fliers climb over the maze's walls and never enter the border band.
    for (i32 i = 0; i < kMapCells; ++i) {
      const u32 kind = CellKind(cellMaps.cellWords[i]);
      cellMaps.flight[i] = u16((kind == 15 ? 15 : kind == testing_support::kWallKind ? 3 : 1) << 12);
    }
    w->Build(false);
    return w;
  }();
  return *world;
}

struct CPair {
  i32 x = 0, y = 0, gx = 0, gy = 0;
};

std::vector<CPair> Pairs(i32 count) {
  std::vector<i32> cells;
  for (i32 i = 0; i < kMapCells; ++i)
    if (RegionNumber(i % kMapSize, i / kMapSize, 0) != 0) cells.push_back(i);
  std::vector<CPair> pairs;
  u32 seed = 99;
  auto draw = [&] {
    seed = seed * 214013u + 2531011u;
    return cells[((seed >> 16) & 0x7FFF) * cells.size() / 0x8000];
  };
  for (i32 i = 0; i < count; ++i) {
    const i32 a = draw(), b = draw();
    pairs.push_back({a % kMapSize, a / kMapSize, b % kMapSize, b / kMapSize});
  }
  return pairs;
}

// The reference: four-way breadth first over crossable cells from a start to a goal.
i32 PlainSearch(i32 x, i32 y, i32 gx, i32 gy) {
  static i32 length[kMapCells];
  static i32 queue[kMapCells];
  std::fill_n(length, kMapCells, -1);
  i32 head = 0, tail = 0;
  queue[tail++] = CellIndex(x, y);
  length[CellIndex(x, y)] = 0;
  static constexpr i32 kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
  while (head < tail) {
    const i32 c = queue[head++];
    if (c == CellIndex(gx, gy)) return length[c];
    for (i32 d = 0; d < 4; ++d) {
      const i32 nx = c % kMapSize + kDx[d], ny = c / kMapSize + kDy[d];
      if (!testing_support::IsCrossable(nx, ny) || length[CellIndex(nx, ny)] >= 0) continue;
      length[CellIndex(nx, ny)] = length[c] + 1;
      queue[tail++] = CellIndex(nx, ny);
    }
  }
  return -1;
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size())))];
}

template <class F>
double Microseconds(F&& f) {
  const Clock::time_point start = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Report(benchmark::State& state, const std::vector<double>& samples, const std::vector<double>& reference) {
  state.counters["p50_us"] = Percentile(samples, 0.5);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.counters["reference_p50_us"] = Percentile(reference, 0.5);
  state.counters["ratio"] = Percentile(samples, 0.5) / std::max(Percentile(reference, 0.5), 1e-9);
}

// The engine's figure alone, with the sentence that says why it has no reference.
void ReportAlone(benchmark::State& state, const std::vector<double>& samples, const char* why) {
  state.counters["p50_us"] = Percentile(samples, 0.5);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.SetLabel(why);
}

void BM_FindUnitRoute(benchmark::State& state) {
  CPathWorld& world = Maze();
  const std::vector<CPair> pairs = Pairs(512);
  std::vector<double> samples;
  CRegionRoute route;
  std::size_t i = 0;
  for (auto _ : state) {
    const CPair& p = pairs[i++ % pairs.size()];
    route.SetSize(0);
    samples.push_back(Microseconds([&] {
      benchmark::DoNotOptimize(FindUnitRoute(world.level, p.x, p.y, 0, p.gx, p.gy, 0, 0, kKindCosts, kMarkerCosts, route));
    }));
  }
  ReportAlone(state, samples,
              "no reference: a plain cell search finds a whole cell path, more than the "
              "sector route the engine answers");
}
BENCHMARK(BM_FindUnitRoute)->Iterations(4000);

void BM_AirFloodWholeLevel(benchmark::State& state) {
  CPathWorld& world = Maze();
  std::vector<double> samples, reference;
  for (auto _ : state)
    samples.push_back(Microseconds([&] { benchmark::DoNotOptimize(AirFlood(world.level.rect, 16, 16, 239, 239)); }));
  for (i32 j = 0; j < 20; ++j)
    reference.push_back(Microseconds([&] { benchmark::DoNotOptimize(PlainSearch(16, 16, 238, 238)); }));
  Report(state, samples, reference);
}
BENCHMARK(BM_AirFloodWholeLevel)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_UpdateOneSector(benchmark::State& state) {
  CPathWorld& world = Maze();
  std::vector<double> samples;
  i32 i = 0;
  for (auto _ : state) {
    const i32 sx = 1 + i % 14, sy = 1 + (i / 14) % 14;
    ++i;
    samples.push_back(Microseconds([&] {
      UpdatePathSectors(world.level, {sx * 16, sy * 16, sx * 16 + 16, sy * 16 + 16}, 0);
    }));
  }
  ReportAlone(state, samples,
              "no reference: a plain search across the nine sectors does other work than "
              "relinking them, and relinking has no plainer form");
}
BENCHMARK(BM_UpdateOneSector)->Iterations(1000);

}  // namespace
