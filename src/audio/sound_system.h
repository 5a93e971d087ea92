// The sound system's start-up, per-frame update, pause and shutdown: the least the shell
// needs until sound output arrives. No sound device is opened yet.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// Set by the shell before InitSoundSystem (13, 15, 30, 900) and after it (1.0, 1.0); their
// meaning belongs to the mixer.
extern i32 soundStartupParameters[4];
extern float soundGains[2];

// Enumerates the devices, creates the device and starts the sound thread; true on success.
bool InitSoundSystem(platform::WindowHandle mainWindow, i32 mode, u32 frequency);
void SetStreamEnabled(i32 enabled);
bool StartSoundOutput(u32 frequency, i32 flag);
// Also accepts a sound system that was never started.
void StopSoundOutput();
void SetSoftwareSound();
void SetHardwareSound();
void SetMusicVolumeScale(float scale);
void ResetMusicPlayer();
void ReleaseMusicStreamOnStop();
void StopMusicStream();
void ResetSoundVolumes();
void StopAllSounds();

// Per frame while the logic thread does not run or is paused, else per logic pass.
void UpdateSounds(i32 flag);
void SetSoundPaused(i32 paused);

bool IsSoundOutputStarted();
bool IsSoundPaused();
