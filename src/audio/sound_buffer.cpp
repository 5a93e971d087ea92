// Voices, the fixed pool they live in and the free-buffer cache of device buffers.
#include "audio/sound_buffer.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_engine.h"
#include "core/fixed_pool.h"
#include "core/ref_ptr_array.h"

namespace {

using namespace platform::audio;

// Gives sounds device buffers to play from and recycles those buffers between voices. A voice
// attaches a sound by acquiring a buffer of matching format, from the free list or the device,
// filling it under a lock and taking a counted hold on the sound. When the voice is destroyed, its
// buffer moves to the free list with the current step and its samples stamp, so a later voice on
// the same sound can skip the copy. The free list owns its device buffers, so it has to be emptied
// before the device is released.
class CCachedSoundBuffer : public CObjectBase {
 public:
  ~CCachedSoundBuffer() override {
    // Null once AcquireSoundBuffer has handed the buffer to a voice; otherwise the entry still
    // owns it.
    if (buffer) buffer->Release();
  }
  Buffer* buffer = nullptr;
  u32 size = 0;
  u32 stereo = 0;
  u32 rate = 0;
  u32 cachedAt = 0;
  u32 heldSamples = 0;
};

CFixedPool& Pool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CSoundBuffer), true);
  return pool;
}

CRefPtrArray<CCachedSoundBuffer>& FreeBuffers() {
  static CRefPtrArray<CCachedSoundBuffer> cache;
  return cache;
}

Result CreateDeviceBuffer(u32 flags, u32 bytes, const WaveFormat& format, Algorithm3D algorithm,
                          Buffer** out) {
  *out = nullptr;
  Device* device = SoundEngine().device;
  if (!device) return kNoDevice;
  BufferDesc desc;
  desc.flags = flags;
  desc.bufferBytes = bytes;
  desc.format = &format;
  desc.algorithm = algorithm;
  return device->CreateSoundBuffer(desc, out);
}

// Copies up to length bytes of the sound's samples into a locked region pair, silence after.
void CopySamples(CSound* sound, void* first, u32 firstBytes, void* second, u32 secondBytes) {
  const u8* samples = sound ? sound->GetSamples(0) : nullptr;
  const u32 available = samples ? sound->GetDataSize() : 0;
  // With 100 bytes of samples and regions of 60 and 80, 60 go to the first, 40 to the second, and
  // the last 40 are zeroed.
  const u32 head = std::min(firstBytes, available);
  if (head) std::memcpy(first, samples, head);
  std::memset(static_cast<u8*>(first) + head, 0, firstBytes - head);
  if (!second) return;
  const u32 tail = std::min(secondBytes, available - head);
  if (tail) std::memcpy(second, samples + head, tail);
  std::memset(static_cast<u8*>(second) + tail, 0, secondBytes - tail);
}

}  // namespace

void* CSoundBuffer::operator new(size_t size) noexcept { return Pool().Alloc(u32(size)); }

void CSoundBuffer::operator delete(void* slot) { Pool().Free(slot); }

CSoundBuffer::~CSoundBuffer() {
  if (buffer) {
    CRefPtrArray<CCachedSoundBuffer>& cache = FreeBuffers();
    // The voice's own reference moves into the entry without a Release, so the device buffer lives
    // on for AcquireSoundBuffer.
    if (cache.GetSize() < kFreeBufferCacheLimit) {
      auto* cached = new CCachedSoundBuffer;
      cached->buffer = buffer;
      cached->size = format.size;
      cached->stereo = format.channels > 1 ? 1 : 0;
      cached->rate = format.rate;
      cached->cachedAt = SoundEngine().soundTimeStep;
      cached->heldSamples = heldSamples;
      CRefPtr<CCachedSoundBuffer> entry;
      entry.Attach(cached);
      cache.Add(entry);
    } else {
      buffer->Release();
    }
    buffer = nullptr;
  }
  heldSamples = 0;
  if (buffer3D) buffer3D->Release();
  buffer3D = nullptr;
  object.Release();
  owner.Release();
  DetachSound();
}

u32 CSoundBuffer::Create(u32 rate, u32 channels, u32 bits, u32 seconds, u32 isStatic,
                         u32 creationFlags) {
  if (channels != 1 && channels != 2) return 0;
  // Bytes of one sample frame: 2 channels at 16 bits give 4, so 3 seconds at 22050 Hz take 264600
  // bytes.
  const u32 block = channels * bits / 8;
  format.rate = rate;
  format.channels = u16(channels);
  format.bitsPerSample = bits;
  format.bytesPerSecond = rate * block;
  format.size = format.bytesPerSecond * seconds;
  WaveFormat wave;
  wave.channels = u16(channels);
  wave.samplesPerSec = rate;
  wave.avgBytesPerSec = format.bytesPerSecond;
  wave.blockAlign = u16(block);
  wave.bitsPerSample = u16(bits);
  const u32 flags = creationFlags | (isStatic ? kBufferStatic : 0);
  return CreateDeviceBuffer(flags, format.size, wave, Algorithm3D::kDefault, &buffer) == kOk ? 1 : 0;
}

u32 CSoundBuffer::AttachSound(CSound* newSound, u32 isStatic) { return Attach(newSound, isStatic, false); }

u32 CSoundBuffer::AttachSoundTwice(CSound* newSound, u32 isStatic) {
  return Attach(newSound, isStatic, true);
}

u32 CSoundBuffer::Attach(CSound* newSound, u32 isStatic, bool twice) {
  if (!IsSoundRunning() || !newSound) return 0;
  // The old buffer is released outright here and not put in the free list, which the destructor
  // alone feeds.
  if (buffer3D) buffer3D->Release();
  buffer3D = nullptr;
  if (buffer) buffer->Release();
  buffer = nullptr;
  // A double buffer's halves are refilled while it plays, so what it holds is not kept.
  heldSamples = 0;
  const u32 loaded = twice ? LoadSoundIntoDoubleBuffer(newSound, &buffer, isStatic, format)
                           : LoadSoundIntoBuffer(newSound, &buffer, isStatic, format, &heldSamples);
  if (!loaded) return 0;
  endPosition = format.size;
  frequency = format.rate;
  currentPosition = startPosition = 0;
  volume = 0;
  // Taken before DetachSound: when the voice is given the sound it already holds, perhaps by the
  // last reference, dropping first could destroy it.
  newSound->AddRef();
  DetachSound();
  sound = newSound;
  if (!sound->IsLoaded()) sound->Load(1, 0);
  ++sound->useCount;
  return 1;
}

void CSoundBuffer::DetachSound() {
  if (!sound) return;
  if (sound->useCount) --sound->useCount;
  CSound* held = sound;
  // The field is cleared before Release, which may destroy the sound, so the voice is not left
  // pointing at a dead one.
  sound = nullptr;
  held->Release();
}

void CSoundBuffer::SetVolumeIndex(i32 index) {
  volume = VolumeOfIndex(index);
  if (buffer) buffer->SetVolume(volume);
}

void CSoundBuffer::SetPosition(float x, float y, float z) {
  if (buffer3D) buffer3D->SetPosition(x, y, z);
}

u32 CSoundBuffer::Play(u32 playFlags) {
  if (!buffer) return 1;
  paused = 0;
  // The device is moved to the stored position first; Stop sets that back to startPosition, so a
  // stopped voice begins again from there.
  buffer->SetCurrentPosition(currentPosition);
  return buffer->Play(0, 0, playFlags) == kOk ? 1 : 0;
}

u32 CSoundBuffer::Stop() {
  if (!buffer || buffer->Stop() != kOk) return 0;
  currentPosition = startPosition;
  return 1;
}

u32 AcquireSoundBuffer(Buffer** out, u32 size, u32 rate, u32 bits, u32 block, u32 stereo,
                       u32 isStatic, u32* heldSamples) {
  *out = nullptr;
  if (heldSamples) *heldSamples = 0;
  CRefPtrArray<CCachedSoundBuffer>& cache = FreeBuffers();
  for (i32 k = 0; k < cache.GetSize(); ++k) {
    CCachedSoundBuffer* cached = cache[k].Get();
    if (cached->rate != rate || cached->stereo != stereo || cached->size != size) continue;
    *out = cached->buffer;
    if (heldSamples) *heldSamples = cached->heldSamples;
    // The reference now belongs to the caller. Were the pointer left set, removing the entry would
    // run its destructor and release the buffer just handed out.
    cached->buffer = nullptr;
    cache.RemoveAt(k);
    return 1;
  }
  const SoundEngineState& engine = SoundEngine();
  WaveFormat wave;
  wave.channels = u16(stereo ? 2 : 1);
  wave.samplesPerSec = rate;
  wave.avgBytesPerSec = block * rate;
  wave.blockAlign = u16(block);
  wave.bitsPerSample = u16(bits);
  // A 3D buffer takes one channel, so a stereo sound gets the pan flags even with a listener
  // present.
  const bool spatial = (engine.flags & kSound3DListener) != 0 && !stereo;
  u32 flags = spatial ? kVoiceFlags3D : kVoiceFlagsPlain;
  if (isStatic) flags |= kBufferStatic;
  if (!(engine.flags & kSoundHardwareVoices)) flags |= kBufferLocSoftware;
  const Algorithm3D algorithm = spatial ? Algorithm3D::kHrtfLight : Algorithm3D::kDefault;
  return CreateDeviceBuffer(flags, size, wave, algorithm, out) == kOk ? 1 : 0;
}

namespace {

// Locks the range with the flags, copies the sound into it and unlocks; 1 when both succeed.
u32 FillLocked(Buffer* buffer, u32 offset, u32 length, u32 lockFlags, CSound* sound) {
  void* first = nullptr;
  void* second = nullptr;
  u32 firstBytes = 0;
  u32 secondBytes = 0;
  // A range that runs past the buffer's end comes back as two regions; otherwise second stays
  // null.
  if (buffer->Lock(offset, length, &first, &firstBytes, &second, &secondBytes, lockFlags) != kOk)
    return 0;
  CopySamples(sound, first, firstBytes, second, secondBytes);
  return buffer->Unlock(first, firstBytes, second, secondBytes) == kOk ? 1 : 0;
}

}  // namespace

u32 FillSoundBuffer(Buffer* buffer, CSound* sound, u32 size) {
  return FillLocked(buffer, 0, size, kLockEntireBuffer, sound);
}

u32 FillSoundBufferRange(Buffer* buffer, u32 offset, CSound* sound, u32 length) {
  return FillLocked(buffer, offset, length, 0, sound);
}

namespace {

// A lost buffer's memory is not to be trusted once restored.
bool IsBufferLost(Buffer* buffer) {
  u32 status = 0;
  return buffer->GetStatus(&status) != kOk || (status & kStatusBufferLost) != 0;
}

void FormatOfSound(CSound* sound, SoundBufferFormat& format) {
  format.size = sound->GetDataSize();
  format.rate = sound->GetSampleRate();
  format.channels = u16(sound->IsStereo() + 1);
  // Two bytes a sample: stereo at 22050 Hz gives 88200 bytes a second.
  format.bytesPerSecond = format.rate * format.channels * 2;
  format.bitsPerSample = sound->GetBitsPerSample() ? sound->GetBitsPerSample() : 16;
}

}  // namespace

u32 LoadSoundIntoBuffer(CSound* sound, Buffer** out, u32 isStatic, SoundBufferFormat& format,
                        u32* heldSamples) {
  if (heldSamples) *heldSamples = 0;
  FormatOfSound(sound, format);
  u32 held = 0;
  if (!AcquireSoundBuffer(out, format.size, format.rate, format.bitsPerSample,
                          format.channels * 2u, sound->IsStereo(), isStatic, &held))
    return 0;
  // Zero means unknown contents, and a sound without samples has stamp 0 as well, so two zeros
  // must not count as a match. A lost buffer is filled again even when the stamps agree.
  if (held != 0 && held == sound->GetSamplesStamp() && !IsBufferLost(*out)) {
    if (heldSamples) *heldSamples = held;
    return 1;
  }
  if (FillSoundBuffer(*out, sound, format.size)) {
    // The fill loads missing samples first, so the stamp is read after it.
    if (heldSamples && sound->GetSamples(0)) *heldSamples = sound->GetSamplesStamp();
    return 1;
  }
  (*out)->Release();
  *out = nullptr;
  return 0;
}

u32 LoadSoundIntoDoubleBuffer(CSound* sound, Buffer** out, u32 isStatic, SoundBufferFormat& format) {
  FormatOfSound(sound, format);
  const u32 single = format.size;
  // Above this, doubling wraps in 32 bits: 0x80000000 * 2 is 0. The largest size let through gives
  // 0xFFFFFFFE.
  if (single > 0x7FFFFFFFu) return 0;
  if (!AcquireSoundBuffer(out, single * 2, format.rate, format.bitsPerSample,
                          format.channels * 2u, sound->IsStereo(), isStatic))
    return 0;
  // Each half gets the whole sound from its start, and format.size then covers both, so Attach
  // puts endPosition at the end of the second.
  if (FillSoundBufferRange(*out, 0, sound, single) && FillSoundBufferRange(*out, single, sound, single)) {
    format.size = single * 2;
    return 1;
  }
  (*out)->Release();
  *out = nullptr;
  return 0;
}

void EmptyFreeBufferCache() { FreeBuffers().RemoveAll(); }

void PurgeFreeBufferCache(u32 now, u32 age) {
  CRefPtrArray<CCachedSoundBuffer>& cache = FreeBuffers();
  // Runs from the end so that removing entry k leaves the indices still to visit unchanged.
  for (i32 k = cache.GetSize() - 1; k >= 0; --k) {
    const u32 cachedAt = cache[k]->cachedAt;
    // The distance is taken either way because the step starts again from 0 with the engine: an
    // entry of step 900 seen at step 5 is 895 away, where plain unsigned subtraction would wrap to
    // a huge age.
    if ((now > cachedAt ? now - cachedAt : cachedAt - now) > age) cache.RemoveAt(k);
  }
}

i32 FreeBufferCacheSize() { return FreeBuffers().GetSize(); }

u32 LiveSoundBufferCount() { return Pool().GetLiveCount(); }
