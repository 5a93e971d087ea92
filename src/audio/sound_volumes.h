// The ten volume categories (0..255 each) and the listener the voices are placed around:
// the state the voice players, the voice service and the play entry points share.
#pragma once

#include <atomic>

#include "platform/types.h"

enum ESoundCategory : i32 {
  kSoundGeneral = 0,
  kSoundTrack = 1,
  kSoundTrackInterface = 2,
  kSoundTrackMovie = 3,
  kSoundFX = 4,
  kSoundUnits = 5,
  kSoundBuildings = 6,
  kSoundInterface = 7,
  kSoundBriefings = 8,
  kSoundEnvironment = 9,
};
inline constexpr i32 kSoundCategoryCount = 10;
inline constexpr bool IsSoundCategory(i32 category) {
  return category >= 0 && category < kSoundCategoryCount;
}

// Indexed by ESoundCategory; every category starts at 255 but Environment at 220. Set by the
// threads that hold the frame semaphore; the sound thread reads the general volume for the
// music it streams.
extern std::atomic<i32> soundVolumes[kSoundCategoryCount];
inline i32 GeneralVolume() { return soundVolumes[kSoundGeneral]; }
// (General x volume) >> 8 held to 0..255: the volume index a voice plays at.
inline i32 ScaledVolumeIndex(i32 volume) {
  const i32 index = (GeneralVolume() * volume) >> 8;
  return index < 0 ? 0 : index > 255 ? 255 : index;
}

// The height layer that matches no object: the listener's outside a game.
inline constexpr i32 kListenerOutsideGame = 10;

// Fine units (256 a cell); the heading in 256 steps a turn; the view layer 0 on the surface,
// 1 underground.
struct SoundListener {
  float x = 0.0f;
  float y = 0.0f;
  float height = 0.0f;
  u8 heading = 0;
  i32 viewLayer = kListenerOutsideGame;
};
extern SoundListener soundListener;
