// Times an engine's work and its plain reference back to back in each iteration, so both share
// the machine's state, then (untimed) readies the next; reports their means in microseconds and
// their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/types.h"

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct CPaired {
  double engine = 0.0, reference = 0.0;
  u64 runs = 0;

  template <class Engine, class Reference, class Between>
  void Run(benchmark::State& state, Engine&& work, Reference&& plain, Between&& between) {
    for (auto _ : state) {
      const auto start = Clock::now();
      work();
      const auto middle = Clock::now();
      plain();
      const auto end = Clock::now();
      between();
      engine += Seconds(start, middle);
      reference += Seconds(middle, end);
      ++runs;
      state.SetIterationTime(Seconds(start, middle));
    }
  }
  template <class Engine, class Reference>
  void Run(benchmark::State& state, Engine&& work, Reference&& plain) {
    Run(state, work, plain, [] {});
  }
  void Report(benchmark::State& state, const char* engineName, const char* referenceName) const {
    const double n = runs ? double(runs) : 1.0;
    state.counters[engineName] = engine / n * 1e6;
    state.counters[referenceName] = reference / n * 1e6;
    state.counters["ratio"] = reference > 0 ? engine / reference : 0;
  }
};
