// The texture-adjust offsets a calibration measured, kept for the device that showed it, so
// that later starts on the same device take them instead of pausing two seconds to measure
// them again. Kept apart from the hand-set "ManualAdjust" values, which stay the user's.
// Main thread only.
#pragma once

#include <string>

// The device the running renderer was set up on; the set-up names it.
extern std::string measuredAdjustDevice;

// Takes the offsets kept for measuredAdjustDevice and ends the calibration; false, changing
// nothing, when none are kept for it or what is kept is not a set the calibration can measure.
bool RecallMeasuredTextureAdjust();
// Keeps the current offsets for measuredAdjustDevice.
void KeepMeasuredTextureAdjust();
