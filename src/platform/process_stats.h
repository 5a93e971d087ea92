// What the process costs the machine: its memory figures and its processor times, for the
// engine's statistics overlay. Times are counts of 100 ns since 1601-01-01 UTC, the unit the
// overlay's arithmetic is written in.
#pragma once

#include "platform/types.h"

namespace platform {

// Byte counts of the process's memory. Linux has no paged and non-paged pools, so the four
// quota figures stay 0; the paging-file figures are the virtual size and its peak.
struct ProcessMemoryCounters {
  u32 pageFaultCount = 0;  // minor and major faults
  u64 peakWorkingSetSize = 0;
  u64 workingSetSize = 0;
  u64 quotaPeakPagedPoolUsage = 0;
  u64 quotaPagedPoolUsage = 0;
  u64 quotaPeakNonPagedPoolUsage = 0;
  u64 quotaNonPagedPoolUsage = 0;
  u64 pagefileUsage = 0;
  u64 peakPagefileUsage = 0;
};

struct ProcessTimes {
  u64 creation = 0;
  u64 kernel = 0;  // spent, not points in time
  u64 user = 0;
};

// False when the figures cannot be read (no /proc): the overlay then leaves its memory rows out.
bool GetProcessMemoryInfo(ProcessMemoryCounters* counters);
bool GetProcessTimes(ProcessTimes* times);
// Now, on the realtime clock.
u64 GetSystemTimeAsFileTime();

// Figures a test sets in place of the process's own; null returns to the real ones.
struct ProcessStatsFigures {
  bool memoryReadable = true;
  ProcessMemoryCounters memory;
  ProcessTimes times;
  u64 now = 0;
};
void SetProcessStatsFigures(const ProcessStatsFigures* figures);

}  // namespace platform
