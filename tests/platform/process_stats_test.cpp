// The process's own figures as the statistics overlay reads them, and a test's set figures.
#include "platform/process_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks process memory, times and clock twice: first as the running process really reports them,
// then as a test sets them. Real figures vary from run to run, so they are held to bounds and to
// their order among each other, while set figures are compared exactly. The set figures are state
// shared by the whole process, so the first test clears them before it measures and the second
// clears them when done.
constexpr u64 kSecond = 10'000'000;

TEST(ProcessStats, TheProcessReportsItsMemoryAndTimesInFileTimeUnits) {
  platform::SetProcessStatsFigures(nullptr);
  std::vector<u8> touched(32 << 20, 1);  // 32 MB the working set must hold
  platform::ProcessMemoryCounters memory;
  ASSERT_TRUE(platform::GetProcessMemoryInfo(&memory));
  EXPECT_GE(memory.workingSetSize, u64(32) << 20);
  EXPECT_GE(memory.peakWorkingSetSize, memory.workingSetSize);
  EXPECT_GE(memory.pagefileUsage, memory.workingSetSize);
  EXPECT_GE(memory.peakPagefileUsage, memory.pagefileUsage);
  EXPECT_GT(memory.pageFaultCount, 0u);
  EXPECT_EQ(memory.quotaPagedPoolUsage + memory.quotaNonPagedPoolUsage, 0u);
  // Volatile keeps the compiler from dropping the loop, which has to burn enough user time to be
  // counted.
  volatile u64 spin = 0;
  for (u64 i = 0; i < 20'000'000; ++i) spin = spin + i;
  platform::ProcessTimes times;
  ASSERT_TRUE(platform::GetProcessTimes(&times));
  const u64 now = platform::GetSystemTimeAsFileTime();
  // Started before now and after 2020 (13,222 days of 1601-based seconds), and spent time.
  EXPECT_LT(times.creation, now);
  EXPECT_GT(times.creation, u64(13'222'000'000) * kSecond / 1000);
  EXPECT_GT(times.user, 0u);
  // Processor time adds up over threads and may pass the elapsed time; the factor leaves room for
  // 64 cores.
  EXPECT_LE(times.user + times.kernel, (now - times.creation) * 64);
  EXPECT_EQ(touched[12345], 1);
}

TEST(ProcessStats, SetFiguresStandInUntilCleared) {
  platform::ProcessStatsFigures figures;
  figures.memoryReadable = false;
  figures.times = {5, 6, 7};
  figures.now = 99;
  platform::SetProcessStatsFigures(&figures);
  platform::ProcessMemoryCounters memory;
  memory.workingSetSize = 3;
  EXPECT_FALSE(platform::GetProcessMemoryInfo(&memory));
  EXPECT_EQ(memory.workingSetSize, 3u);  // untouched
  platform::ProcessTimes times;
  ASSERT_TRUE(platform::GetProcessTimes(&times));
  // 5 + 6 + 7 = 18.
  EXPECT_EQ(times.creation + times.kernel + times.user, 18u);
  EXPECT_EQ(platform::GetSystemTimeAsFileTime(), 99u);
  platform::SetProcessStatsFigures(nullptr);
  EXPECT_GT(platform::GetSystemTimeAsFileTime(), 99u);
  EXPECT_TRUE(platform::GetProcessMemoryInfo(&memory));
}

}  // namespace
