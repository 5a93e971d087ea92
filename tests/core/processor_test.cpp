// Processor flags on this host and the loop clock built on the performance counter.
#include "core/processor.h"

#include <gtest/gtest.h>

#include "core/cpu_clock.h"
#include "platform/clock.h"

namespace {

TEST(Processor, HostHasWhatTheGameChecks) {
  DetectProcessor();
  // Every 64-bit x86 processor has both; other hosts count as having them.
  EXPECT_NE(processorInfo.mmx, 0u);
  EXPECT_NE(processorInfo.tsc, 0u);
}

TEST(CpuClock, ClockIsTheCounterRatePerMillisecond) {
  MeasureCpuClock();
  EXPECT_EQ(processorInfo.clock.load(), platform::GetPerformanceFrequency() / 1000);
  EXPECT_EQ(GetCpuClock(), processorInfo.clock.load());
  MeasureCpuClock();  // set once, never changed
  EXPECT_EQ(GetCpuClock(), platform::GetPerformanceFrequency() / 1000);
}

TEST(CpuClock, CounterMovesForward) {
  const u64 first = ReadTimeStampCounter();
  u64 last = first;
  for (int i = 0; i < 100000; ++i) {
    const u64 now = ReadTimeStampCounter();
    ASSERT_GE(now, last);
    last = now;
  }
  EXPECT_GT(last, first);
}

TEST(CpuClock, PeriodsUseWideArithmetic) {
  const u64 second = u64(GetCpuClock()) * 1000;  // beyond 32 bits for this clock's rate
  struct Case {
    u32 perSecond;
    u64 ticks;
  } cases[] = {{20, second / 20}, {50, second / 50}, {5, second / 5}, {1, second}, {0, second}};
  for (const Case& c : cases) EXPECT_EQ(ClockTicksPerPeriod(c.perSecond), c.ticks) << c.perSecond;
}

}  // namespace
