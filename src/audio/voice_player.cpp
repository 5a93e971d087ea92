// The one-shot and loop voice players and the making of voices.
#include "audio/voice_player.h"

#include <cmath>
#include <cstdlib>

#include "audio/sound_engine.h"
#include "audio/sound_trace.h"
#include "audio/sound_volumes.h"
#include "core/random.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/map_object.h"

namespace {

using namespace platform::audio;

// Compared with >, so 16 voices still admit a new one and 17 refuse it.
constexpr u32 kVoiceCountCapWithoutHardware = 16;
constexpr i32 kOneShotVoiceCap = 64;
constexpr u32 kSteelingMixingCapacity = 24;
// Forward distance at which a new voice on an object waits until an update gives it a real place.
constexpr float kFarAway = 256000.0f;

bool IsEffect(const CGeneric* object) { return IsOfClass(object->GetClassId(), kClassEffect); }

// Compares names, not pointers, so two sound objects made from one file count as the same; a null
// on either side matches nothing.
bool SameFileName(const CSound* a, const CSound* b) {
  return a && b && a->GetName() == b->GetName();
}

// A square rather than a circle, with height ignored: 1023 units apart on both axes is near, 1024
// on either is not.
bool WithinLikeRadius(const CGeneric& a, const CGeneric& b) {
  return std::abs(i32(a.position.x) - i32(b.position.x)) < kLikeSoundRadius &&
         std::abs(i32(a.position.y) - i32(b.position.y)) < kLikeSoundRadius;
}

bool TooManyVoices(u32 limit) {
  const SoundEngineState& engine = SoundEngine();
  return !(engine.flags & kSoundHardwareVoices) &&
         u32(OneShotVoices().GetSize() + LoopVoices().GetSize()) > limit;
}

// The voice to steal for a sound of priority: the lowest priority below it, then the lowest
// volume, then the earliest; -1 when none lies below.
i32 FindVictim(CVoiceList& voices, u8 priority) {
  // Example for a sound of priority 3: among voices of priorities 3, 2, 2 with volume indexes 10,
  // 90, 40, the first is skipped, the second becomes the victim and then loses that place to the
  // quieter third.
  i32 victim = -1;
  i32 victimIndex = 0;
  for (i32 k = 0; k < voices.GetSize(); ++k) {
    CSoundBuffer& voice = *voices[k];
    if (voice.playParams.priority >= priority) continue;
    i32 index = 0;
    if (voice.buffer && voice.buffer->GetVolume(&voice.volume) == kOk) index = IndexOfVolume(voice.volume);
    if (victim < 0 || voice.playParams.priority < voices[victim]->playParams.priority ||
        (voice.playParams.priority == voices[victim]->playParams.priority && index < victimIndex)) {
      victim = k;
      victimIndex = index;
    }
  }
  return victim;
}

bool StealVoice(CVoiceList& voices, u8 priority) {
  const i32 victim = FindVictim(voices, priority);
  if (victim < 0) return false;
  voices[victim]->Stop();
  voices.RemoveAt(victim);
  return true;
}

// A like sound starts this far past the cursor of the voice it is like.
u32 LikeStart(u32 cursor) { return CrtRand() % kStartOffsetSpread + kStartOffsetSpread + cursor; }

u32 ClampIntoVoice(const CSoundBuffer& voice, u32 position) {
  if (position < voice.startPosition) return voice.startPosition;
  // When the end isn't past the start there is no upper bound. With start 0 and end 1000, position
  // 1000 becomes 999.
  if (voice.endPosition > voice.startPosition && position >= voice.endPosition) return voice.endPosition - 1;
  return position;
}

void SetVoiceStart(CSoundBuffer& voice, u32 position) {
  voice.currentPosition = ClampIntoVoice(voice, position);
  if (voice.buffer) voice.buffer->SetCurrentPosition(voice.currentPosition);
}

// The 3D query comes last in the test, so it is made only for a mono sound with a 3D listener and
// no earlier query. The players later test buffer3D to choose between 3D placement and plain pan
// and volume.
void SetUp3D(CSoundBuffer& voice, CSound* sound, u32 minDistance, u32 maxDistance, float coneZ) {
  const SoundEngineState& engine = SoundEngine();
  if (sound->IsStereo() || !(engine.flags & kSound3DListener) || !voice.buffer || voice.buffer3D ||
      voice.format.channels >= 2 || voice.buffer->Query3D(&voice.buffer3D) != kOk)
    return;
  Buffer3D& spatial = *voice.buffer3D;
  spatial.SetConeAngles(360, 360);
  spatial.SetConeOrientation(0.0f, 0.0f, coneZ);
  spatial.SetConeOutsideVolume(0);
  if (minDistance == 0 && maxDistance == 0) {
    // Beyond the maximum on purpose: within the hearing range such voices keep their volume.
    spatial.SetMinDistance(256.0f);
    spatial.SetMaxDistance(float(engine.hearingRange));
  } else {
    spatial.SetMinDistance(float(minDistance));
    spatial.SetMaxDistance(float(maxDistance));
  }
  spatial.SetVelocity(0.0f, 0.0f, 0.0f);
  // Positions are relative to the listener, which is why the updates subtract and rotate before
  // they call SetPosition.
  spatial.SetMode(kMode3DHeadRelative);
}

// Returns a voice whose one reference the caller owns, or null; Append later hands that reference
// over to a list.
CSoundBuffer* MakeVoice(CSound* sound, u32 isStatic, bool twice) {
  if (!IsSoundRunning() || !sound) return nullptr;
  auto* voice = new CSoundBuffer;
  if (!voice) return nullptr;
  if (!(twice ? voice->AttachSoundTwice(sound, isStatic) : voice->AttachSound(sound, isStatic))) {
    voice->Release();
    return nullptr;
  }
  return voice;
}

void Append(CVoiceList& list, CSoundBuffer* voice, CGeneric* object) {
  voice->object.Reset(object);
  // The layer is fixed at creation; the updates drop a voice once the listener is on another
  // layer.
  voice->viewLayer = soundListener.viewLayer;
  CRefPtr<CSoundBuffer> entry;
  entry.Attach(voice);
  list.Add(entry);
}

u32 CreateLoop(CGeneric* object, CSound* sound, u32 minDistance, u32 maxDistance, u32 isStatic,
               bool twice) {
  CSoundBuffer* voice = MakeVoice(sound, isStatic, twice);
  if (!voice) return 0;
  SetUp3D(*voice, sound, minDistance, maxDistance, twice ? -1.0f : 1.0f);
  voice->SetPosition(0.0f, 0.0f, kFarAway);
  Append(LoopVoices(), voice, object);
  return 1;
}

bool LoadedOrLoads(CSound* sound) { return sound->IsLoaded() || sound->Load(1, 0); }

// The stereo fallback of a positioned one-shot voice: half the volume at the listener, none
// at the fallback range (in cells, by the octagonal distance).
i32 FallbackVolume(const CSoundBuffer& voice, i32 volume) {
  const float dx = std::fabs(float(voice.positionX) - soundListener.x);
  const float dy = std::fabs(float(voice.positionY) - soundListener.y);
  // The longer axis plus half the shorter. 20 cells on both axes make 30, so volume 200 gives 100
  // - 30 * 100 / 60 = 50.
  const float cells = (std::fmax(dx, dy) + std::fmin(dx, dy) / 2.0f) / 256.0f;
  const i32 half = volume / 2;
  const i32 v = i32(std::lround(float(half) - cells * float(half) / float(kFallbackRangeCells)));
  return v < 0 ? 0 : v;
}

float SquaredDistanceToListener(const CGeneric* object) {
  if (!object) return 1e30f;
  const float dx = float(object->position.x) - soundListener.x;
  const float dy = float(object->position.y) - soundListener.y;
  const float dz = float(object->position.z) - soundListener.height;
  return dx * dx + dy * dy + dz * dz;
}

// Moves a playing loop to another object without restarting its wave. The owner goes along,
// because UpdateLoopVoices fades a loop whose owner gives a zero flag byte.
void Redirect(CSoundBuffer& voice, CGeneric* object, CGeneric* owner) {
  voice.object.Reset(object);
  voice.owner.Reset(owner);
}

// Two loops of one wave at most, kept on the nearest objects; false when fewer than two such
// loops play.
bool KeepNearestTwo(CGeneric* object, CGeneric* owner, CSound* sound) {
  CSoundBuffer* first = nullptr;
  CSoundBuffer* second = nullptr;
  for (CRefPtr<CSoundBuffer>& voice : LoopVoices()) {
    if (!SameFileName(voice->sound, sound)) continue;
    if (!first) {
      first = voice.Get();
    } else {
      second = voice.Get();
      break;
    }
  }
  if (!second) return false;
  const float dF = SquaredDistanceToListener(VoiceObject(*first));
  const float dS = SquaredDistanceToListener(VoiceObject(*second));
  const float d0 = SquaredDistanceToListener(object);
  CSoundBuffer* near = dF < dS ? first : second;
  CSoundBuffer* far = dF < dS ? second : first;
  const float dNear = dF < dS ? dF : dS;
  const float dFar = dF < dS ? dS : dF;
  // With squared distances 100 and 400 playing, a new 50 takes the nearer voice, 250 the farther,
  // and 900 changes nothing. The equality lets an object that already holds a voice refresh its
  // own.
  if (d0 <= dNear)
    Redirect(*near, object, owner);
  else if (d0 <= dFar)
    Redirect(*far, object, owner);
  return true;
}

// Keeps a double-buffered loop fed with the object's current sound half a buffer ahead of
// its cursor.
void RefillHalf(CSoundBuffer& voice, CSound* sound) {
  const u32 cursor = ReadPlayCursor(voice);
  const u32 half = voice.format.size / 2;
  if (!voice.buffer) return;
  // Writes the half that isn't being played. With halves of 32768 bytes, state 1 fills the second
  // half while the cursor is below 30720, and state 2 fills the first once the cursor is past
  // 33792. Switching the state keeps a half from being filled again on the next call.
  if (voice.halfState == 1 && cursor + 2048 < half) {
    voice.heldSamples = 0;
    FillSoundBufferRange(voice.buffer, half, sound, half);
    voice.halfState = 2;
  } else if (voice.halfState == 2 && cursor > half + 1024) {
    voice.heldSamples = 0;
    FillSoundBufferRange(voice.buffer, 0, sound, half);
    voice.halfState = 1;
  }
}

}  // namespace

CVoiceList& OneShotVoices() {
  static CVoiceList voices;
  return voices;
}

CVoiceList& LoopVoices() {
  static CVoiceList voices;
  return voices;
}

CGeneric* VoiceObject(const CSoundBuffer& voice) { return static_cast<CGeneric*>(voice.object.Get()); }

u32 ReadPlayCursor(CSoundBuffer& voice) {
  if (!voice.buffer) return 0;
  const u32 frame = searchPassCounters[0];
  if (voice.positionFrame != frame) {
    // Marked before the read, so a failed read isn't tried again this frame and the last known
    // position is returned.
    voice.positionFrame = frame;
    u32 play = 0;
    if (voice.buffer->GetCurrentPosition(&play, nullptr) == kOk) voice.currentPosition = play;
  }
  return voice.currentPosition;
}

u32 SoundDurationMs(const CSound& sound) {
  // Bits per second. For 88200 bytes of mono 16-bit sound at 22050 Hz it is 352800, and 705600 /
  // 352800 * 1000 gives 2000 ms.
  const double perSecond =
      double(sound.IsStereo() + 1) * double(sound.GetSampleRate()) * double(sound.GetBitsPerSample());
  if (!(perSecond > 0.0)) return 0;
  return u32(double(sound.GetDataSize()) * 8.0 / perSecond * 1000.0);
}

u32 CreateOneShotVoice(CGeneric* object, CSound* sound, u32 minDistance, u32 maxDistance, u32,
                       u32 isStatic) {
  CSoundBuffer* voice = MakeVoice(sound, isStatic, false);
  if (!voice) return 0;
  SetUp3D(*voice, sound, minDistance, maxDistance, 1.0f);
  if (!object) {
    // Marks a voice without a place, which UpdateVoicePosition leaves at the listener.
    voice->positionX = voice->positionY = voice->positionZ = -1;
    voice->SetPosition(0.0f, 0.0f, 0.0f);
  } else {
    // Copied into the voice so that it can sound on from the last place after its object is gone.
    voice->positionX = object->position.x;
    voice->positionY = object->position.y;
    voice->positionZ = object->position.z;
    voice->SetPosition(0.0f, 0.0f, kFarAway);
  }
  Append(OneShotVoices(), voice, object);
  return 1;
}

u32 CreateLoopVoice(CGeneric* object, CSound* sound, u32 minDistance, u32 maxDistance, u32 isStatic) {
  return CreateLoop(object, sound, minDistance, maxDistance, isStatic, false);
}

u32 CreateDoubleBufferedLoopVoice(CGeneric* object, CSound* sound, u32 minDistance,
                                  u32 maxDistance, u32 isStatic) {
  return CreateLoop(object, sound, minDistance, maxDistance, isStatic, true);
}

u32 PlayVoice(CGeneric* object, CSound* sound, const SoundPlayParams& params, i32 left, i32 right,
              i32 volume, u32 unique, i32 startOffset, u32 hold) {
  // The order matters: the refusals come before the load, so a crowded-out sound costs none, and
  // stealing comes before creation, so it can't pick the new voice.
  const SoundEngineState& engine = SoundEngine();
  if (!IsSoundRunning() || !sound) return 1;
  CVoiceList& voices = OneShotVoices();
  // Priority 255 passes both caps.
  if (params.priority != 255 && (TooManyVoices(kVoiceCountCapWithoutHardware) || voices.GetSize() > kOneShotVoiceCap))
    return 1;
  const u32 duration = SoundDurationMs(*sound);
  if (unique == 1 && duration > 0) {
    if (object && object->IsActive())
      for (CRefPtr<CSoundBuffer>& voice : voices)
        if (VoiceObject(*voice) == object && SameFileName(voice->sound, sound)) return 1;
    if (startOffset >= 0 && u32(startOffset) >= duration) return 1;
  }
  const u32 step = engine.soundTimeStep;
  i64 likeCursor = -1;
  if (object) {
    const bool effect = IsEffect(object);
    i32 like = 0;
    for (CRefPtr<CSoundBuffer>& voice : voices) {
      CGeneric* other = VoiceObject(*voice);
      if (!other) continue;
      const u32 age = step - voice->startTime;
      // The window is ages 0 to 2 for effects and 0 to 3 for others, counted in update steps.
      if (effect ? age >= kRecentStartSteps : age > kRecentStartSteps) continue;
      if (other == object) {
        if (voice->playParams.wavePack == params.wavePack) return 1;
        if (effect) continue;
      }
      if (effect) {
        if (SameFileName(voice->sound, sound) && WithinLikeRadius(*other, *object)) return 1;
        continue;
      }
      if (other == object || voice->playParams.wavePack != params.wavePack) continue;
      if (WithinLikeRadius(*other, *object)) return 1;
      // Three like voices farther off let this one in as the fourth; finding a fourth refuses it.
      if (++like > 3) return 1;
      likeCursor = ReadPlayCursor(*voice);
    }
  }
  if (!LoadedOrLoads(sound)) return 0;
  // Not a condition: when no voice has a lower priority, the new one goes beyond this limit, where
  // PlayLoopVoice would refuse.
  if (u32(voices.GetSize()) >= engine.oneShotVoiceLimit) StealVoice(voices, params.priority);
  sound->age = kPlayedSoundAge;
  if (!CreateOneShotVoice(object, sound, params.minDistance, params.maxDistance, unique, 0)) return 0;
  CSoundBuffer& voice = *voices[voices.GetSize() - 1];
  voice.playParams = params;
  if (voice.buffer3D) {
    voice.SetVolumeIndex(ScaledVolumeIndex(volume));
    if (likeCursor >= 0 && sound->GetDataSize() > 0)
      SetVoiceStart(voice, LikeStart(u32(likeCursor)) % sound->GetDataSize());
  } else {
    i32 v = volume;
    // An effect gets two thirds, 240 becoming 160; other mono sounds on an object fade with
    // distance; stereo ones stay as asked.
    if (object && !sound->IsStereo()) v = IsEffect(object) ? 2 * volume / 3 : FallbackVolume(voice, volume);
    voice.SetVolumeIndex(ScaledVolumeIndex(v));
    // Spans -8160 to 8160: left 0 and right 255 give 255 * 32.
    if (voice.buffer) voice.buffer->SetPan((right - left) * 32);
  }
  // Comes after the like start and so overrides it. The product is 64-bit because 1000000 bytes
  // times 5000 ms already passes 32 bits. For 88200 bytes lasting 2000 ms, offset 500 gives byte
  // 22050.
  if (startOffset >= 0 && duration > 0)
    SetVoiceStart(voice, u32(u64(voice.format.size) * u32(startOffset) / duration));
  if (hold == 0) {
    voice.Play(0);
    if (voice.buffer) TraceSoundStart("voice", sound->GetName().Text(), voice.buffer->StartFrame());
    else TraceSoundStart("voice", sound->GetName().Text());
  }
  voice.startTime = step;
  return 1;
}

u32 PlayLoopVoice(CGeneric* object, CGeneric* owner, CSound* sound, const SoundPlayParams& params,
                  i32, i32, i32 volume, i32 percentage) {
  const SoundEngineState& engine = SoundEngine();
  if (!object || !sound || !IsSoundRunning() || !LoadedOrLoads(sound)) return 0;
  const float dx = float(object->position.x) - soundListener.x;
  const float dy = float(object->position.y) - soundListener.y;
  // The range is squared in cells, and the shift by 16 multiplies by 256 * 256 to reach fine
  // units: 40 cells give 1600 << 16, which is 10240 squared.
  if (dx * dx + dy * dy >= float(i64(engine.hearingRangeSquared) << 16)) return 0;
  CVoiceList& loops = LoopVoices();
  i64 likeCursor = -1;
  i32 like = 0;
  if (params.flags & kVoiceDoubleBuffered) {
    for (CRefPtr<CSoundBuffer>& voice : loops)
      if (VoiceObject(*voice) == object) {
        // A further call for the object feeds its running loop instead of making another.
        RefillHalf(*voice, sound);
        return 1;
      }
    for (CRefPtr<CSoundBuffer>& voice : loops) {
      if (voice->playParams.wavePack != params.wavePack) continue;
      // With four loops of this wave pack in the list, a fifth is refused without error.
      if (++like >= 4) return 1;
      likeCursor = ReadPlayCursor(*voice);
    }
  } else {
    // True means the two playing loops cover the request; false goes on to the scan below, which
    // may let another start.
    if ((params.flags & kVoiceNearestTwo) && KeepNearestTwo(object, owner, sound)) return 1;
    for (CRefPtr<CSoundBuffer>& voice : loops) {
      if (VoiceObject(*voice) == object) return 1;
      if (voice->playParams.wavePack != params.wavePack) continue;
      if (++like >= 4) return 1;
      likeCursor = ReadPlayCursor(*voice);
    }
  }
  // Wrapped to the wave's size below: cursor 10000 plus an offset of 22050 in a wave of 30000
  // bytes starts at 2050.
  const u32 startOffset = likeCursor >= 0 ? LikeStart(u32(likeCursor)) : 0;
  if (TooManyVoices(kVoiceCountCapWithoutHardware) || u32(loops.GetSize()) >= engine.loopVoiceLimit) {
    if (engine.hardwareMixingCapacity < kSteelingMixingCapacity) return 1;
    if (!StealVoice(loops, params.priority)) return 1;
  }
  sound->age = kPlayedSoundAge;
  const bool twice = (params.flags & kVoiceDoubleBuffered) != 0;
  if (!CreateLoop(object, sound, params.minDistance, params.maxDistance, 0, twice)) return 0;
  CSoundBuffer& voice = *loops[loops.GetSize() - 1];
  voice.SetVolumeIndex(ScaledVolumeIndex(volume));
  // UpdateLoopVoices works out the volume from this percentage, so the index set above holds just
  // until the next update.
  voice.volumePercentage = percentage;
  voice.playParams = params;
  voice.halfState = 1;
  voice.paused = 0;
  // The size test avoids a division by zero for an empty wave.
  SetVoiceStart(voice, sound->GetDataSize() ? startOffset % sound->GetDataSize() : 0);
  voice.Play(kPlayLooping);
  voice.owner.Reset(owner);
  return 1;
}
