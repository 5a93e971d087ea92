// The loop clock on the platform's performance counter. Its rate is fixed and known, so the
// clock is taken from it rather than calibrated against a second counter.
#include "core/cpu_clock.h"

#include "core/processor.h"
#include "platform/clock.h"

u64 ReadTimeStampCounter() { return platform::ReadPerformanceCounter(); }

void MeasureCpuClock() {
  if (processorInfo.clock.load() != 0) return;
  // Ticks per second to ticks per millisecond: by 100, then by 10 rounding up from 5.
  const u64 perHundredth = platform::GetPerformanceFrequency() / 100;
  u64 perMs = perHundredth / 10 + (perHundredth % 10 >= 5 ? 1 : 0);
  if (perMs == 0) perMs = 1;
  if (perMs > 0xFFFFFFFFu) perMs = 0xFFFFFFFFu;
  u32 expected = 0;
  processorInfo.clock.compare_exchange_strong(expected, u32(perMs));
}

u32 GetCpuClock() {
  if (processorInfo.clock.load() == 0) MeasureCpuClock();
  return processorInfo.clock.load();
}

u64 ClockTicksPerPeriod(u32 perSecond) {
  return u64(GetCpuClock()) * 1000 / (perSecond != 0 ? perSecond : 1);
}
