// Placeholder sound system: it keeps the states the shell sets.
#include "audio/sound_system.h"

#include <atomic>

i32 soundStartupParameters[4] = {};
float soundGains[2] = {};

namespace {

std::atomic<bool> outputStarted{false};
std::atomic<bool> paused{false};
std::atomic<bool> musicEnabled{true};

}  // namespace

CServiceSlot<ISoundSystem> soundSystem("sound system");

bool ISoundSystem::InitSoundSystem(platform::WindowHandle, i32, u32) { return true; }

void ISoundSystem::SetStreamEnabled(i32) {}

bool ISoundSystem::StartSoundOutput(u32, i32) {
  outputStarted.store(true);
  return true;
}

void ISoundSystem::StopSoundOutput() { outputStarted.store(false); }

void ISoundSystem::SetSoftwareSound() {}
void ISoundSystem::SetHardwareSound() {}
void ISoundSystem::SetMusicVolumeScale(float) {}
void ISoundSystem::ResetMusicPlayer() {}
void ISoundSystem::ReleaseMusicStreamOnStop() {}
void ISoundSystem::StopMusicStream() {}
void ISoundSystem::ResetSoundVolumes() {}
void ISoundSystem::StopAllSounds() {}

void ISoundSystem::UpdateSounds(i32) {}

void ISoundSystem::SetSoundPaused(i32 pause) { paused.store(pause != 0); }

bool IsSoundOutputStarted() { return outputStarted.load(); }
bool IsSoundPaused() { return paused.load(); }

void ISoundSystem::EnableMusic(i32 enabled) { musicEnabled.store(enabled != 0); }

bool IsMusicEnabled() { return musicEnabled.load(); }
