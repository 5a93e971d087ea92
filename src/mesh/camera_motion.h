// Camera motion beside the CCamera operations it declares: the frame factor of the per-frame
// smoothing, which turns the time since the previous frame into logic ticks.
#pragma once

#include "platform/types.h"

// Logic ticks (20 a second) in elapsed counts at frequency counts a second, at most 20.
float CameraFrameTicks(u64 elapsed, u64 frequency);
// SmoothAll measures from the previous call; the next call after this sees 0 elapsed.
void ResetCameraSmoothingClock();
// SmoothAll's body for a given frame factor.
void SmoothCameras(float frameTicks);
