// The performance counter and wall clock on clock_gettime.
#include "platform/clock.h"

#include <time.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> tickCountSimulated{false};
std::atomic<u32> simulatedTickCount{0};

}  // namespace

u32 GetTickCountMs() {
  if (tickCountSimulated.load()) return simulatedTickCount.load();
  // One millisecond is 1,000,000 counts; the cast keeps the low 32 bits, so the result wraps after
  // about 49.7 days.
  return u32(ReadPerformanceCounter() / (kPerformanceFrequency / 1000));
}

void SetSimulatedTickCount(u32 milliseconds) {
  // The count is stored before the flag, so a thread that sees the flag set by this call cannot
  // read an older count.
  simulatedTickCount.store(milliseconds);
  tickCountSimulated.store(true);
}

void ReleaseSimulatedTickCount() { tickCountSimulated.store(false); }

u64 ReadPerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return u64(now.tv_sec) * kPerformanceFrequency + u64(now.tv_nsec);
}

u64 GetPerformanceFrequency() { return kPerformanceFrequency; }

i64 ReadWallClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return i64(now.tv_sec);
}

i64 LocalTimeOffset(i64 utcSeconds) {
  const time_t when = time_t(utcSeconds);
  tm local{};
  // A time that cannot be converted gets offset 0, so it is shown as UTC.
  if (localtime_r(&when, &local) == nullptr) return 0;
  return i64(local.tm_gmtoff);
}

}  // namespace platform
