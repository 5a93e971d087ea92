// The performance counter: a monotonic clock in nanoseconds at a fixed rate, and the wall
// clock in seconds for time stamps in reports.
#pragma once

#include "platform/types.h"

namespace platform {

inline constexpr u64 kPerformanceFrequency = 1'000'000'000;

// Never decreases; unaffected by changes of the wall clock. Safe in a signal handler.
u64 ReadPerformanceCounter();
// Counts per second of ReadPerformanceCounter; never 0.
u64 GetPerformanceFrequency();

// Milliseconds of the performance counter in 32 bits (wrapping), as input records and the
// interface stamp their events; while a test has set a simulated count, that count.
u32 GetTickCountMs();
// Fixes the count GetTickCountMs answers until ReleaseSimulatedTickCount (any thread).
void SetSimulatedTickCount(u32 milliseconds);
void ReleaseSimulatedTickCount();

// Seconds since 1970-01-01 UTC. Safe in a signal handler.
i64 ReadWallClockSeconds();
// Seconds to add to a UTC time for the local time of the time zone at that moment.
i64 LocalTimeOffset(i64 utcSeconds);

}  // namespace platform
