// The clock that times the loops: the platform's performance counter read as the time-stamp
// counter, and its rate in ticks per millisecond.
#pragma once

#include "platform/types.h"

u64 ReadTimeStampCounter();

// Sets processorInfo.clock once from the counter's rate; never leaves it 0.
void MeasureCpuClock();
// processorInfo.clock, measured first when still 0.
u32 GetCpuClock();

// Clock ticks of one period at perSecond periods a second (clock x 1000 / perSecond) in 64-bit
// arithmetic; perSecond 0 counts as 1, so no caller divides by zero.
u64 ClockTicksPerPeriod(u32 perSecond);
