// The voice service, the pause of all sounds and the stop operations.
#include "audio/voice_service.h"

#include <cmath>
#include <strings.h>

#include "audio/ambient_loops.h"
#include "audio/sound_engine.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/wave_pack.h"
#include "core/random.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "render/debug_text.h"

namespace {

using namespace platform::audio;

constexpr float kUndergroundVoiceHeight = 2048.0f;
// Integer division gives 333, so a loop 10 cells to the right pans by 3330.
constexpr i32 kPanPerCell = 10000 / 30;

u32 lastPurge = 0;
i32 loopJitter = 0;

// Works in either order, so a step below lastPurge doesn't wrap to a huge gap.
u32 Difference(u32 a, u32 b) { return a > b ? a - b : b - a; }

bool ObjectActive(const CGeneric* object) { return object && object->IsActive(); }

bool IsInterfaceSound(const CSoundBuffer& voice) {
  return voice.sound && strncasecmp(voice.sound->GetName().Text(), "Interface", 9) == 0;
}

// Restored when lost; whether it plays or is held by a pause.
bool StillSounding(CSoundBuffer& voice) {
  // The caller must have checked that the voice has a buffer.
  u32 status = 0;
  if (voice.buffer->GetStatus(&status) != kOk) return false;
  if ((status & kStatusBufferLost) && voice.buffer->Restore() != kOk) return false;
  return (status & kStatusPlaying) || voice.paused;
}

// Right and forward in the listener's frame (fine units); sounds behind are pushed twice as
// far back.
void ListenerFrame(float dx, float dy, float& right, float& forward) {
  // Turning by the negative heading brings map offsets into the listener's frame; for heading 0,
  // 256 wraps to 0 and dx and dy stay as they are.
  const u8 a = u8(256 - soundListener.heading);
  right = Cosine(a) * dx + Sine(a) * dy;
  forward = Cosine(a) * dy - Sine(a) * dx;
  if (forward < 0.0f) forward *= 2.0f;
}

void DropAt(CVoiceList& voices, i32 k) {
  voices[k]->Stop();
  voices.RemoveAt(k);
}

void HoldForPause(CSoundBuffer& voice) {
  // Set also when the voice isn't playing: UpdateLoopVoices goes on during a pause and would drop
  // a silent loop that isn't marked as held.
  voice.paused = 1;
  u32 status = 0;
  if (voice.buffer->GetStatus(&status) != kOk || !(status & kStatusPlaying)) return;
  u32 play = 0;
  if (voice.buffer->GetCurrentPosition(&play, nullptr) == kOk) voice.currentPosition = play;
  voice.buffer->Stop();
}

bool IsPlaying(CSoundBuffer& voice) {
  u32 status = 0;
  return voice.buffer->GetStatus(&status) == kOk && (status & kStatusPlaying);
}

void StopVoices(CVoiceList& voices) {
  for (CRefPtr<CSoundBuffer>& voice : voices) voice->Stop();
  voices.RemoveAll();
}

}  // namespace

i32 LoopVolumeJitter() { return loopJitter; }

void UpdateVoices() {
  SoundEngineState& engine = SoundEngine();
  // The step is the clock for voice ages and the buffer cache, so it moves first.
  const u32 step = ++engine.soundTimeStep;
  if (Difference(step, lastPurge) > kCachePurgeSteps) {
    PurgeFreeBufferCache(step, kCachedBufferSteps);
    lastPurge = step;
  }
  const i32 voices = OneShotVoices().GetSize() + LoopVoices().GetSize();
  DebugTextPrintAt(20, 20, "CacheListSize:%d  ", FreeBufferCacheSize());
  DebugTextPrintAt(20, 21, "PlayedBuffers:%d  ", voices);
  DebugTextPrintAt(20, 22, "AllUsedBuffers:%d  ", voices + FreeBufferCacheSize());
  // Draws 1, 0 or -1, before UpdateLoopVoices adds it to the volume index.
  loopJitter = 1 - i32(CrtRand() % 3);
  UpdateOneShotVoices();
  UpdateLoopVoices();
  AgeSoundData();
  AgeWavePacks();
}

void UpdateOneShotVoices() {
  const SoundEngineState& engine = SoundEngine();
  if (engine.paused) return;
  const float scale = engine.positionScales[0] * 256.0f;
  CVoiceList& voices = OneShotVoices();
  // Runs backwards because removing entry k shifts just the entries already visited.
  for (i32 k = voices.GetSize() - 1; k >= 0; --k) {
    CSoundBuffer& voice = *voices[k];
    if (!voice.buffer) {
      voices.RemoveAt(k);
      continue;
    }
    const bool endsWithObject = (voice.playParams.flags & kVoiceEndsWithObject) != 0;
    // With kVoiceEndsWithObject a voice lives no longer than its object; without it the voice
    // plays out from the last known place.
    if (StillSounding(voice) && (!endsWithObject || ObjectActive(VoiceObject(voice))) &&
        voice.viewLayer == soundListener.viewLayer) {
      if (voice.buffer3D) UpdateVoicePosition(voice, scale);
      continue;
    }
    DropAt(voices, k);
  }
}

void UpdateVoicePosition(CSoundBuffer& voice, float scale) {
  if (!voice.buffer3D) return;
  CGeneric* object = VoiceObject(voice);
  if (ObjectActive(object)) {
    voice.positionX = object->position.x;
    voice.positionY = object->position.y;
    // The mask strips the layer bits: 0x2105 becomes 0x0105.
    voice.positionZ = object->position.z & kObjectHeightMask;
    if (voice.viewLayer > 0) voice.positionZ = i32(kUndergroundVoiceHeight);
  }
  if (voice.positionX == -1) return;
  float right = 0.0f;
  float forward = 0.0f;
  // Map y is negated because ListenerFrame takes a positive dy as forward at heading 0.
  ListenerFrame(float(voice.positionX) - soundListener.x, -(float(voice.positionY) - soundListener.y),
                right, forward);
  const float dz = float(voice.positionZ) - soundListener.height;
  // Dividing by 256 turns fine units into cells; effects use the scale passed in instead.
  const float s = object && IsOfClass(object->GetClassId(), kClassEffect) ? scale : 256.0f;
  voice.SetPosition(right / s, -dz / s, forward / s);
}

void UpdateLoopVoices() {
  const SoundEngineState& engine = SoundEngine();
  const float scale = engine.positionScales[1] * 256.0f;
  const float range = float(i64(engine.hearingRangeSquared) << 16);
  CVoiceList& voices = LoopVoices();
  for (i32 k = voices.GetSize() - 1; k >= 0; --k) {
    // Its own reference keeps the voice valid while DropAt or RemoveAt gives up the list's.
    CRefPtr<CSoundBuffer> held = voices[k];
    CSoundBuffer& voice = *held;
    if (!voice.buffer) {
      voices.RemoveAt(k);
      continue;
    }
    CGeneric* object = VoiceObject(voice);
    if (!ObjectActive(object) || voice.viewLayer != soundListener.viewLayer || !StillSounding(voice)) {
      DropAt(voices, k);
      continue;
    }
    auto* owner = static_cast<CGeneric*>(voice.owner.Get());
    // A missing owner or a zero flag byte starts the fade, and nothing in this loop ends it again.
    if ((!owner || owner->TakeFlagByte() == 0) && !voice.fading) {
      voice.fading = 1;
      voice.fadeStep = voice.volumePercentage >> 4;
    }
    const float dx = float(object->position.x) - soundListener.x;
    const float dy = -(float(object->position.y) - soundListener.y);
    if (dx * dx + dy * dy >= range) {
      DropAt(voices, k);
      continue;
    }
    float right = 0.0f;
    float forward = 0.0f;
    ListenerFrame(dx, dy, right, forward);
    if (voice.buffer3D) {
      const float dz = float(object->position.z & kObjectHeightMask) - soundListener.height;
      voice.SetPosition(right / scale, -dz / scale, forward / scale);
    } else {
      const i32 pan = i32(std::lround(right / 256.0f * float(kPanPerCell)));
      voice.buffer->SetPan(pan < kPanLeft ? kPanLeft : pan > kPanRight ? kPanRight : pan);
    }
    i32 v = soundVolumes[kSoundFX] * voice.volumePercentage / 100;
    if (voice.fading) {
      // The cut grows with the square of the step. At percentage 100 the step starts at 100 >> 4 =
      // 6, so a volume of 100 runs 64, 51, 36, 19 and then 0, which drops the voice on the fifth
      // update.
      v -= voice.fadeStep * voice.fadeStep;
      ++voice.fadeStep;
      if (v < 5) {
        DropAt(voices, k);
        continue;
      }
    }
    // Volume 100 under a general volume of 255 gives 25500 >> 8 = 99 before the jitter. The jitter
    // can carry 0 to -1, hence the clamp.
    i32 index = ((GeneralVolume() * v) >> 8) + loopJitter;
    voice.SetVolumeIndex(index < 0 ? 0 : index > 255 ? 255 : index);
  }
}

void PauseSounds(u32 pause) {
  SoundEngineState& engine = SoundEngine();
  // A repeated request changes nothing, so voices aren't held twice or restarted.
  if ((pause != 0) == (engine.paused != 0)) return;
  engine.paused = pause ? 1 : 0;
  if (!IsSoundRunning()) return;
  if (pause) {
    for (CRefPtr<CSoundBuffer>& voice : OneShotVoices())
      if (voice->buffer && !IsInterfaceSound(*voice)) HoldForPause(*voice);
    for (CRefPtr<CSoundBuffer>& voice : LoopVoices())
      if (voice->buffer) HoldForPause(*voice);
    // Ambient loops are stopped outright, not held, and the resume below doesn't start them.
    StopAmbientLoops();
    return;
  }
  // Voices still playing are skipped, so a sound in progress isn't started again.
  for (CRefPtr<CSoundBuffer>& voice : OneShotVoices())
    if (voice->buffer && !IsInterfaceSound(*voice) && !IsPlaying(*voice)) voice->Play(0);
  for (CRefPtr<CSoundBuffer>& voice : LoopVoices())
    if (voice->buffer) voice->Play(kPlayLooping);
}

void StopAllVoices() {
  if (!IsSoundRunning()) return;
  StopOneShotVoices();
  StopLoopVoices();
}

void StopOneShotVoices() {
  if (IsSoundRunning()) StopVoices(OneShotVoices());
}

void StopLoopVoices() {
  if (!IsSoundRunning()) return;
  StopVoices(LoopVoices());
  // Ambient loops go with the others, also when StopAllVoices comes through here.
  StopAmbientLoops();
}
