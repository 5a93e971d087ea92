// The sound system slot's defaults: the states the shell sets, and the sound update, pause,
// stops and save section, which run whether or not a device does.
#include "audio/sound_system.h"

#include <atomic>

#include "audio/menu_music.h"
#include "audio/music_player.h"
#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_engine.h"
#include "audio/sound_state.h"
#include "audio/sound_scene.h"
#include "audio/voice_service.h"
#include "gamedata/session_state.h"

i32 soundStartupParameters[4] = {};
float soundGains[2] = {};

namespace {

std::atomic<bool> outputStarted{false};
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
void ISoundSystem::ResetSoundVolumes() { ::ResetSoundVolumes(); }
void ISoundSystem::StopAllSounds() { ::StopAllSounds(); }

void ISoundSystem::UpdateSounds(i32) { ::UpdateSounds(); }

void ISoundSystem::SetSoundPaused(i32 pause) { PauseSounds(pause != 0 ? 1 : 0); }

void ISoundSystem::ResetSoundForLoad() { StopAllVoices(); }

bool ISoundSystem::SaveSoundState(CStream& stream) { return ::SaveSoundState(stream); }
bool ISoundSystem::LoadSoundState(CStream& stream) { return ::LoadSoundState(stream); }

bool IsSoundOutputStarted() { return outputStarted.load(); }
bool IsSoundPaused() { return SoundEngine().paused != 0; }

void ISoundSystem::EnableMusic(i32 enabled) {
  musicEnabled.store(enabled != 0);
  const i32 mode = sessionState->GameMode();
  // In a game the local interface's player reacts at once.
  if (mode < kGameModeEditor) {
    if (CMusicPlayer* player = soundScene->LocalMusicPlayer()) player->OnMusicEnabled(enabled != 0);
    return;
  }
  if (mode == kGameModeEditor) return;
  // Outside a game on brings the menu music back and off lets it fade out for good; menu
  // music never starts because music was switched off.
  if (enabled) {
    PlayMenuMusic(MenuMusicRace());
  } else {
    musicStream->ReleaseMusicStreamOnStop();
    musicStream->SetMusicRepeat(0);
    musicStream->FadeOutMusic();
  }
}

bool IsMusicEnabled() { return musicEnabled.load(); }
