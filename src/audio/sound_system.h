// The sound system's start-up, per-frame update, pause, save section and shutdown as the shell
// calls them. The defaults keep the states the queries below answer; the update, the pause,
// the stops and the save section are the real ones, which need no device.
#pragma once

#include "core/service.h"
#include "platform/types.h"
#include "platform/window.h"

class CStream;

// Set by the shell before InitSoundSystem (13, 15, 30, 900) and after it (1.0, 1.0); their
// meaning belongs to the mixer.
extern i32 soundStartupParameters[4];
extern float soundGains[2];

// The bodies keep the output and pause states that the queries below answer.
class ISoundSystem {
 public:
  virtual ~ISoundSystem() = default;
  // Enumerates the devices, creates the device and starts the sound thread; true on success.
  virtual bool InitSoundSystem(platform::WindowHandle mainWindow, i32 mode, u32 frequency);
  virtual void SetStreamEnabled(i32 enabled);
  virtual bool StartSoundOutput(u32 frequency, i32 flag);
  // Also accepts a sound system that was never started.
  virtual void StopSoundOutput();
  virtual void SetSoftwareSound();
  virtual void SetHardwareSound();
  virtual void SetMusicVolumeScale(float scale);
  virtual void ResetMusicPlayer();
  virtual void ReleaseMusicStreamOnStop();
  virtual void StopMusicStream();
  virtual void ResetSoundVolumes();
  virtual void StopAllSounds();
  // Per frame while the logic thread does not run or is paused, else per logic pass.
  virtual void UpdateSounds(i32 flag);
  virtual void SetSoundPaused(i32 paused);
  // Music plays only while enabled (the start-up state). In a game, off fades the track out
  // and on starts one at the music player's next update.
  virtual void EnableMusic(i32 enabled);
  // Before a saved game replaces the session; then the sound section of a save, the same
  // whatever serves the slot, so that a save does not depend on the sound device.
  virtual void ResetSoundForLoad();
  virtual bool SaveSoundState(CStream& stream);
  virtual bool LoadSoundState(CStream& stream);
};
extern CServiceSlot<ISoundSystem> soundSystem;

bool IsSoundOutputStarted();
bool IsSoundPaused();
bool IsMusicEnabled();
