// The headless sound back end's controls for tests: its clock, the mix it heard, the calls
// made on the device layer, and the faults it plays. Without a test's virtual clock the back
// end follows the platform's millisecond clock and keeps no mix, as in the game; asked by
// ORVANTA_AUDIO_FILE, it writes what it mixes on that clock to the file the variable names, as
// SDL2's disk driver does (44,100 Hz, 16-bit little-endian stereo), so that a test can listen to
// the game running as a child.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::audio::headless {

inline constexpr const char* kMixFileVariable = "ORVANTA_AUDIO_FILE";

struct Faults {
  bool noDevice = false;        // enumeration finds no device, creation fails
  bool refuseBuffers = false;   // every CreateSoundBuffer fails
  bool emulatedDriver = false;  // the caps report an emulated driver
  bool no3D = false;            // no 3D interface or listener can be queried
  bool noStereo16 = false;      // the caps lack stereo 16-bit primary output
  u32 loseAfterCalls = 0;       // the buffers are lost at this many buffer calls (0: never)
};

// Back to the game's state: no faults, the platform clock, an empty log and mix.
void Reset();
void SetFaults(const Faults& faults);
// From now on the output moves only by Advance and keeps what it mixed and the calls made.
void UseVirtualClock();
// A virtual clock without the call log, for measuring the device layer as the game runs it.
void KeepCallLog(bool keep);
// Mixes that many output frames (44,100 a second) of the open device into the kept mix.
void AdvanceFrames(u32 frames);
void AdvanceMilliseconds(u32 milliseconds);
// Interleaved left, right; emptied by the call.
std::vector<i16> TakeMix();
std::vector<std::string> TakeCallLog();
// Devices, buffers, 3D interfaces and listeners alive in the process, whatever the back end.
i32 LiveObjectCount();

}  // namespace platform::audio::headless
