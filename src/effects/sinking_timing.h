// How a destroyed object sinks, as its destruction sequence record says.
#pragma once

#include "platform/types.h"

// False when the record is no effect sequence or does not sink; otherwise the ticks the object
// waits before it sinks and the ticks it sinks (words missing from the record read 0).
bool SinkingTiming(i32 sequenceId, i32& delay, i32& ticks);
