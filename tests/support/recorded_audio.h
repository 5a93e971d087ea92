// The sound system and the wave pack cache recording their calls in the test call log, under
// the names the shell's tests expect, then doing what the defaults do.
#pragma once

#include "audio/sound_system.h"
#include "audio/wave_pack.h"
#include "support/call_log.h"

namespace testing_support {

// Entries hold the name alone, without arguments, so a test can check which calls came and in what
// order but not with what values. Each call then goes on to ISoundSystem with its arguments
// unchanged.
class RecordedSoundSystem : public ISoundSystem {
 public:
  bool InitSoundSystem(platform::WindowHandle mainWindow, i32 mode, u32 frequency) override {
    // Logged before the outcome is known, so the entry shows that a start was attempted, not that
    // it succeeded.
    calllog::Record("InitSoundSystem");
    return ISoundSystem::InitSoundSystem(mainWindow, mode, frequency);
  }
  void SetStreamEnabled(i32 enabled) override {
    calllog::Record("SetStreamEnabled");
    ISoundSystem::SetStreamEnabled(enabled);
  }
  bool StartSoundOutput(u32 frequency, i32 flag) override {
    calllog::Record("StartSoundOutput");
    // The base's answer goes back to the caller, which can therefore still take its failure path
    // under this fake.
    return ISoundSystem::StartSoundOutput(frequency, flag);
  }
  void StopSoundOutput() override {
    calllog::Record("StopSoundOutput");
    ISoundSystem::StopSoundOutput();
  }
  void SetSoftwareSound() override {
    calllog::Record("SetSoftwareSound");
    ISoundSystem::SetSoftwareSound();
  }
  void SetHardwareSound() override {
    calllog::Record("SetHardwareSound");
    ISoundSystem::SetHardwareSound();
  }
  // Calls with different scales leave identical entries; only their number and place in the log
  // tell them apart.
  void SetMusicVolumeScale(float scale) override {
    calllog::Record("SetMusicVolumeScale");
    ISoundSystem::SetMusicVolumeScale(scale);
  }
  void ResetMusicPlayer() override {
    calllog::Record("ResetMusicPlayer");
    ISoundSystem::ResetMusicPlayer();
  }
  void ReleaseMusicStreamOnStop() override {
    calllog::Record("ReleaseMusicStreamOnStop");
    ISoundSystem::ReleaseMusicStreamOnStop();
  }
  void StopMusicStream() override {
    calllog::Record("StopMusicStream");
    ISoundSystem::StopMusicStream();
  }
  void ResetSoundVolumes() override {
    calllog::Record("ResetSoundVolumes");
    ISoundSystem::ResetSoundVolumes();
  }
  void StopAllSounds() override {
    calllog::Record("StopAllSounds");
    ISoundSystem::StopAllSounds();
  }
  void UpdateSounds(i32 flag) override {
    calllog::Record("UpdateSounds");
    ISoundSystem::UpdateSounds(flag);
  }
  // Pausing and resuming share one entry, because the flag is passed on but not logged.
  void SetSoundPaused(i32 paused) override {
    calllog::Record("SetSoundPaused");
    ISoundSystem::SetSoundPaused(paused);
  }
};

// Only ReleaseAll is overridden; any other call on the cache behaves as in the base and leaves no
// entry from here.
class RecordedWavePackCache : public IWavePackCache {
 public:
  void ReleaseAll() override {
    // The entry carries a class prefix that differs from this interface's name, so a search for
    // the bare method name as a whole entry finds nothing.
    calllog::Record("CWavePack::ReleaseAll");
    IWavePackCache::ReleaseAll();
  }
};

}  // namespace testing_support
