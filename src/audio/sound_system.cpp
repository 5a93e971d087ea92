// Placeholder sound system: it keeps the states the shell sets and records its calls.
#include "audio/sound_system.h"

#include <atomic>

#include "core/call_log.h"

i32 soundStartupParameters[4] = {};
float soundGains[2] = {};

namespace {

std::atomic<bool> outputStarted{false};
std::atomic<bool> paused{false};

}  // namespace

bool InitSoundSystem(platform::WindowHandle, i32, u32) {
  calllog::Record("InitSoundSystem");
  return true;
}

void SetStreamEnabled(i32) { calllog::Record("SetStreamEnabled"); }

bool StartSoundOutput(u32, i32) {
  calllog::Record("StartSoundOutput");
  outputStarted.store(true);
  return true;
}

void StopSoundOutput() {
  calllog::Record("StopSoundOutput");
  outputStarted.store(false);
}

void SetSoftwareSound() { calllog::Record("SetSoftwareSound"); }
void SetHardwareSound() { calllog::Record("SetHardwareSound"); }
void SetMusicVolumeScale(float) { calllog::Record("SetMusicVolumeScale"); }
void ResetMusicPlayer() { calllog::Record("ResetMusicPlayer"); }
void ReleaseMusicStreamOnStop() { calllog::Record("ReleaseMusicStreamOnStop"); }
void StopMusicStream() { calllog::Record("StopMusicStream"); }
void ResetSoundVolumes() { calllog::Record("ResetSoundVolumes"); }
void StopAllSounds() { calllog::Record("StopAllSounds"); }

void UpdateSounds(i32) { calllog::Record("UpdateSounds"); }

void SetSoundPaused(i32 pause) {
  calllog::Record("SetSoundPaused");
  paused.store(pause != 0);
}

bool IsSoundOutputStarted() { return outputStarted.load(); }
bool IsSoundPaused() { return paused.load(); }
