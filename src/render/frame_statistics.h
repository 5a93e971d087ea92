// The frame statistics: the frame rate over the last 20 frames, the triangles drawn and an
// estimate of the texture memory bound, printed into the debug text grid once per frame.
#pragma once

#include "platform/types.h"

// Frames per second of the last measured interval; 20 at start. The terrain reads it too.
extern float CurrentFrameRate;

// The ring's time source; tests put a clock of their own here.
extern u64 (*StatisticsClock)();

// Stamps the frame into the ring and, when time passed since its oldest stamp, prints
// "FPS", "TPF" and "Mem" at column 3, rows 5 to 7 and empties the drawn-triangle counter.
// The submitted-triangle counter is emptied every call.
void UpdateFrameStatistics();
