// UpdateEnvironment over the thirteen lists of eight keys each (goal at most 5 us), beside a
// plain pass that adds up every value of the same lists, measured in the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include "render_world/day_cycle.h"
#include "render_world/level_environment.h"

namespace {

// Times both sides by the calling thread's processor time, so other load on the machine counts for
// little. The global environment lists are filled first, then the plain sum is timed once, before
// the benchmark loop, and the updates inside it. Both are averaged over the same number of calls,
// and the environment is reset at the end because the lists outlive the benchmark.
double EnvironmentThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

template <i32 N>
void FillKeys(CKeyedList<N>& list) {
  list.SetSize(8);
  for (i32 i = 0; i < 8; ++i) {
    // Spreads the keys evenly from 0 to 255: key 1 is about 36.4 and key 7 is 255.
    list[i].key = float(i) * 255.0f / 7.0f;
    // Values cycle through 0 to 0.8, and neighbouring keys differ in each component: component 0
    // goes 0, 0.2, 0.4, 0.6, 0.8, 0.
    for (i32 v = 0; v < N; ++v) list[i].values[v] = float((i + v) % 5) * 0.2f;
  }
}

template <i32 N>
float SumKeys(const CKeyedList<N>& list) {
  float sum = 0.0f;
  for (const CKeyedVec<N>& key : list)
    for (float value : key.values) sum += value;
  return sum;
}

void BM_UpdateEnvironmentThirteenListsOfEight(benchmark::State& state) {
  CEnvironmentLists& l = environmentLists;
  FillKeys(l.ambients), FillKeys(l.diffuses), FillKeys(l.fogColors), FillKeys(l.waterFogColors);
  FillKeys(l.skyColors), FillKeys(l.treeColors), FillKeys(l.rainDropColors);
  FillKeys(l.rainDropEndColors), FillKeys(l.specularBrightness), FillKeys(l.snowflakeColors);
  FillKeys(l.snowflakeEndColors), FillKeys(l.fogParameters), FillKeys(l.waterFogParameters);
  constexpr int kCalls = 200000;
  double start = EnvironmentThreadNs();
  for (int i = 0; i < kCalls; ++i) {
    float sum = SumKeys(l.ambients) + SumKeys(l.diffuses) + SumKeys(l.fogColors) + SumKeys(l.waterFogColors) +
                SumKeys(l.skyColors) + SumKeys(l.treeColors) + SumKeys(l.rainDropColors) +
                SumKeys(l.rainDropEndColors) + SumKeys(l.specularBrightness) + SumKeys(l.snowflakeColors) +
                SumKeys(l.snowflakeEndColors) + SumKeys(l.fogParameters) + SumKeys(l.waterFogParameters);
    benchmark::DoNotOptimize(sum);
  }
  const double plain = (EnvironmentThreadNs() - start) / kCalls;
  double update = 0;
  u32 tick = 0;
  for (auto _ : state) {
    start = EnvironmentThreadNs();
    for (int i = 0; i < kCalls; ++i) {
      // Moves the time on before each call, so no two calls in the run see the same tick; 600,000
      // steps of 97 reach 58,200,000, well within u32.
      tick += 97;
      UpdateEnvironmentAt(tick, 0);
    }
    // Assigned, not added: the counters show the last batch.
    update = (EnvironmentThreadNs() - start) / kCalls;
  }
  ResetLevelEnvironment();
  state.counters["update_us"] = update / 1000.0;
  state.counters["plain_sum_ns"] = plain;
  state.counters["ratio"] = update / (plain > 0 ? plain : 1e-9);
}
// Three iterations suffice as each is a batch of 200,000 updates; the library's own milliseconds
// are therefore per batch, not per update.
BENCHMARK(BM_UpdateEnvironmentThirteenListsOfEight)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
