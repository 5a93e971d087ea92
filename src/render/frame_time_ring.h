// The frame statistics' ring of the last 20 frames' time stamps.
#pragma once

#include "platform/types.h"

struct CFrameTimeRing {
  u64 stamps[20] = {};
  u32 writeIndex = 0;
  u32 oldestIndex = 0;
};
extern CFrameTimeRing frameTimeRing;

// Every stamp 0, both indices 0.
void ClearFrameTimeRing();
