/*
 * Holds the shared stamp ring and resets it by assigning a default-constructed one.
 */
#include "render/frame_time_ring.h"

CFrameTimeRing frameTimeRing;

void ClearFrameTimeRing() { frameTimeRing = CFrameTimeRing(); }
