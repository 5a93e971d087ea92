// The frame loop on the main thread: messages, the network step, the interface with input,
// camera smoothing, the frame, sound while no logic pass runs it, and frame pacing.
#pragma once

#include "platform/types.h"

// A developer switch for unattended runs: when not 0, the loop quits once that many frames
// were drawn.
extern u32 quitAfterFrames;
// For tests of steadiness: when not 0, each frame holds the frame semaphore up to that many
// milliseconds longer, a different amount each frame, as frames on a loaded machine do.
extern u32 frameJitterMs;

// Runs frames until the quit request or a quit message; then stops the logic thread and
// closes a multiplayer session.
void RunFrameLoop();
// One frame with its pacing; false when the loop is to end. lastUiStep is the loop's own
// clock value of the last interface step (0 at the start).
bool RunFrame(u64* lastUiStep);
