// The sound engine: the one output device of the process, its primary buffer and listener, the
// volume table every sound uses, the music ring and the rain and wind loops, and the sound
// thread, whose only work is one stream pass every 5 ms under the sound lock. Every sound
// operation first tests the running flag, so a machine without a usable device, a bad rate or
// "SoundType" 0 gives a silent game that otherwise runs normally. It serves `soundSystem`.
#pragma once

#include "audio/sound_buffer.h"
#include "platform/audio_device.h"
#include "platform/threads.h"
#include "platform/types.h"
#include "platform/window.h"

inline constexpr u32 kSoundRunning = 1;
inline constexpr u32 kSoundHardwareVoices = 2;
inline constexpr u32 kSound3DListener = 4;
inline constexpr u32 kMaxSoundDevices = 10;
inline constexpr i32 kVolumeTableSize = 256;
inline constexpr u32 kSoundThreadPeriodMs = 5;

struct SoundDeviceEntry {
  platform::audio::DeviceGuid guid;
  CNarrowString name;  // "%s (%s)": description and module
};

// The engine's globals. The voices' threads (those holding the frame semaphore) own all but
// the stream state, which the sound lock guards.
struct SoundEngineState {
  u32 flags = 0;
  platform::WindowHandle window{};  // the probe's, which StartSound uses
  u32 outputRate = 0;
  SoundDeviceEntry devices[kMaxSoundDevices];
  u32 deviceCount = 0;
  platform::audio::Device* device = nullptr;
  platform::audio::Buffer* primary = nullptr;
  platform::audio::Listener3D* listener = nullptr;
  platform::audio::DeviceCaps caps;
  u32 test3DResult = 0;
  u32 oneShotVoiceLimit = 13;
  u32 loopVoiceLimit = 15;
  u32 hardwareMixingCapacity = 0;
  i32 hearingRange = 30;
  i32 hearingRangeSquared = 900;
  i32 ambientMinDistance = 4;
  float positionScales[2] = {1.0f, 1.0f};
  u32 soundTimeStep = 0;
  u32 paused = 0;
  u32 playEnabled = 1;
  CSoundBuffer* streamRing = nullptr;
  u32 streamRingBytes = 0;
  CSoundBuffer* rain = nullptr;
  CSoundBuffer* wind = nullptr;
};
SoundEngineState& SoundEngine();
u32 SoundOutputRate();
bool IsSoundRunning();

// The volume of an index 0..255 (clamped) in hundredths of a decibel, and the highest index
// whose volume is -volume's table entry (0 for volumes the table does not hold).
i32 VolumeOfIndex(i32 index);
i32 IndexOfVolume(i32 volume);

// The start-up probe: 1 when a mono 3D buffer could be made and queried; leaves nothing made.
u32 ProbeSoundDevice(platform::WindowHandle window, u32 level, u32 rate);
// Shuts a running engine down, then starts it for the probe's window at the priority level.
u32 StartSound(u32 rate, u32 use3D);
// 1 at once while running; else the checks, the listener, the ambient loops, the volume table,
// the stream ring and the thread; 0 (everything released) when the device does not do.
u32 StartSoundThread(platform::WindowHandle window, u32 level, u32 rate, u32 use3D);
void StopSound();
void ShutdownSoundSystem();
void AllowHardwareVoices();
void ForceSoftwareVoices();
u32 SetListenerRolloff(float factor);
void SetSoundEnabled(u32 enabled);
u32 IsSoundEnabled();

// The thread's work once: one stream pass under the sound lock. Tests run it themselves.
void RunSoundThreadPass();
// The music ring at the output rate (three seconds of 16-bit stereo, looping), made once; null
// when the pool has no slot.
CSoundBuffer* CreateStreamRing();
// The sound lock the stream's requests and the pass share (count one, not re-entrant); false
// while the engine has none.
bool TakeSoundLock();
void ReleaseSoundLock();
// Releases the lock refused because it was not held: a release too many, which never happens.
u32 RefusedSoundLockReleases();
// While set, a start makes no thread: a test runs every pass itself, so the ring's bytes and
// the fades follow its calls exactly.
void RunSoundPassesByHand(bool byHand);
// Passes the sound thread has run since the process started.
u32 SoundThreadPassCount();
bool IsSoundThreadRunning();

// Installs the engine in the sound system slot unless something serves it; called at start-up.
void RegisterSoundServices();
