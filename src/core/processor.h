// The processor record: the features the game checks and the rate of the clock it times its
// loops with.
#pragma once

#include <atomic>

#include "platform/types.h"

struct CProcessorInfo {
  // Clock ticks per millisecond; 0 until MeasureCpuClock has run (see core/cpu_clock.h).
  std::atomic<u32> clock{0};
  u32 mmx = 0;  // non-zero: MMX (feature bit 23)
  u32 tsc = 0;  // non-zero: time-stamp counter (feature bit 4)
};

extern CProcessorInfo processorInfo;

// Fills the flags from the identification instruction on x86 hosts (all 0 when it is missing
// or its highest standard function is below 1). Other hosts have what the game asks of an x86
// processor in their own terms, so both flags are set.
void DetectProcessor();
