// The play entry points and the volume categories.
#include "audio/playing_sounds.h"

#include "audio/ambient_loops.h"
#include "audio/music_stream.h"
#include "audio/sound_engine.h"
#include "audio/sound_pack.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/voice_service.h"
#include "objects/generic.h"

std::atomic<i32> soundVolumes[kSoundCategoryCount] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 220};
SoundListener soundListener;
i32 startupGeneralVolume = 255;
u32 unitSoundCounter = 0;
// Zero is kTrackFrontEnd, the context until a request or an update sets another.
std::atomic<i32> soundTrackContext{0};

namespace {

constexpr i32 kEnvironmentStartVolume = 220;

// The common gate of the entry points, which answer 1 when it is closed because a refused sound is
// no error.
bool MayPlay() { return IsSoundEnabled() && IsSoundRunning(); }

// A sound of the pack's wave pack slot from the group, with the entry's play parameters;
// null for a missing pack or an empty group.
CSound* PickFromPack(CSoundPack* pack, i32 slot, u32 group, SoundPlayParams& params, u32& percentage) {
  // Set before the checks, so the callers can work out a volume even when no sound is found.
  percentage = 100;
  if (!pack || slot < 0 || slot >= pack->GetSlotCount()) return nullptr;
  CWavePack* wavePack = pack->GetSlot(slot);
  if (!wavePack) return nullptr;
  params = SoundPlayParams{};
  params.wavePack = wavePack;
  return wavePack->PickSound(group, percentage, params.minDistance, params.maxDistance,
                             params.priority, params.spare, params.flags);
}

u32 PlayUnpositioned(CSound* sound, i32 volume) {
  return PlayVoice(nullptr, sound, SoundPlayParams{}, volume, volume, volume, 0, -1, 0);
}

// Multiplies before dividing, as whole numbers would otherwise lose the percentage: a category
// volume of 200 at 75 percent gives 15000 / 100 = 150. A null sound is passed on to PlayVoice,
// whose answer is returned.
u32 PlayFromPack(CGeneric* object, CSoundPack* pack, i32 index, u32 group, i32 categoryVolume) {
  SoundPlayParams params;
  u32 percentage = 100;
  CSound* sound = PickFromPack(pack, index, group, params, percentage);
  const i32 volume = categoryVolume * i32(percentage) / 100;
  return PlayVoice(object, sound, params, volume, volume, volume, 0, -1, 0);
}

}  // namespace

u32 PlayUnitSound(CGeneric* object, CSoundPack* pack, i32 index, i32 group) {
  // A refusal leaves the counter as it is, so a request made while the Units volume is 0 does not
  // use up the interval. Once past this line the counter starts over, even if the pack has no
  // sound to give.
  if (!MayPlay() || soundVolumes[kSoundUnits] == 0 || unitSoundCounter < kUnitSoundInterval) return 1;
  unitSoundCounter = 0;
  return PlayFromPack(object, pack, index, u32(group), soundVolumes[kSoundUnits]);
}

u32 PlayBuildingSound(CSoundPack* pack, i32 index) {
  if (!MayPlay() || soundVolumes[kSoundBuildings] == 0) return 1;
  return PlayFromPack(nullptr, pack, index, 0, soundVolumes[kSoundBuildings]);
}

u32 PlayInterfaceSound(CSound* sound) {
  return MayPlay() ? PlayUnpositioned(sound, soundVolumes[kSoundInterface]) : 1;
}

u32 PlaySoundAtBuildingsVolume(CSound* sound) {
  return MayPlay() ? PlayUnpositioned(sound, soundVolumes[kSoundBuildings]) : 1;
}

u32 PlaySoundInCategory(CSound* sound, i32 category) {
  if (!IsSoundCategory(category)) return 1;
  return PlayUnpositioned(sound, soundVolumes[category]);
}

// The new value is stored first, then passed to the music stream, which ignores categories other
// than its current context's. That call takes the sound lock, so the caller must not hold it.
void SetSoundVolume(i32 category, i32 value) {
  if (!IsSoundCategory(category)) return;
  soundVolumes[category] = value;
  OnTrackCategoryVolume(category, value);
  if (category != kSoundGeneral) return;
  // Voices are stopped and the ambient state and unit counter cleared before sound is switched
  // off. The music stream is not stopped here.
  if (value == 0) {
    StopOneShotVoices();
    StopLoopVoices();
    ambientState = AmbientState{};
    unitSoundCounter = 0;
    SetSoundEnabled(0);
  } else {
    SetSoundEnabled(1);
  }
}

i32 GetSoundVolume(i32 category) { return IsSoundCategory(category) ? soundVolumes[category].load() : 0; }

void ResetSoundVolumes() {
  for (std::atomic<i32>& volume : soundVolumes) volume = 255;
  soundVolumes[kSoundEnvironment] = kEnvironmentStartVolume;
  // The loop above writes the volumes directly, so the stream has to be told. Only the category of
  // the current context has an effect; the other two calls return at once.
  for (const i32 track : {kSoundTrack, kSoundTrackInterface, kSoundTrackMovie})
    OnTrackCategoryVolume(track, soundVolumes[track]);
  startupGeneralVolume = soundVolumes[kSoundGeneral];
  SetSoundEnabled(1);
}

void StopAllSounds() {
  // With the engine not running nothing is touched, so the ambient state and the unit counter keep
  // their values.
  if (!IsSoundRunning()) return;
  StopAmbientLoops();
  StopAllVoices();
  ambientState = AmbientState{};
  unitSoundCounter = 0;
}

// Bit k asks for the pack's slot k, group 0. Slots 0 to 3 play once with the caller's left and
// right volumes; slots 4 to 7 are loops, which get the entry's percentage instead and are also
// given the sound object. Bits 0x12 thus play slot 1 once and slot 4 as a loop.
void PlayObjectSounds(CGeneric* soundObject, CGeneric* positionObject, u8 requestBits, i32 left,
                      i32 right) {
  auto* pack = static_cast<CSoundPack*>(soundObject->GetSoundPack());
  if (!IsSoundEnabled() || !pack) return;
  const i32 fx = soundVolumes[kSoundFX];
  for (i32 k = 0; k < 8; ++k) {
    if (!(requestBits & (1u << k))) continue;
    SoundPlayParams params;
    u32 percentage = 100;
    CSound* sound = PickFromPack(pack, k, 0, params, percentage);
    const i32 pct = i32(percentage);
    if (k < 4)
      PlayVoice(positionObject, sound, params, left, right, fx * pct / 100, 0, -1, 0);
    else
      PlayLoopVoice(positionObject, soundObject, sound, params, pct, pct, fx * pct / 100, pct);
  }
}
