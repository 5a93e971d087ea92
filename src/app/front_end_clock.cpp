#include "app/front_end_clock.h"

#include <atomic>

#include "core/cpu_clock.h"
#include "frontend_screens/statistics_page.h"
#include "net_setup/start_countdown.h"

namespace {

std::atomic<u32> scale{1};

// A timer that counts its milliseconds in fewer processor ticks runs that many times faster.
u64 ScaledTicksPerMs() {
  const u64 rate = u64(GetCpuClock()) / scale.load();
  return rate == 0 ? 1 : rate;
}

}  // namespace

bool SetFrontEndClockScale(u32 newScale) {
  if (newScale < 1 || newScale > kMaxFrontEndClockScale) return false;
  scale = newScale;
  if (newScale == 1) SetStatisticsClock({});
  else SetStatisticsClock({&ReadTimeStampCounter, &ScaledTicksPerMs});
  SetCountdownClockScale(newScale);
  return true;
}

u32 FrontEndClockScale() { return scale.load(); }
