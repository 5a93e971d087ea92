// CSoundBuffer: a pooled, counted voice around one device buffer, with its format, play
// positions, volume, optional 3D interface, the object it follows and the sound whose samples
// it holds. A destroyed voice hands its device buffer to the free-buffer cache (64 at most),
// from which the next voice of the same size, rate and channel count takes it again; a buffer
// that still holds the very samples the next voice plays is not filled again.
#pragma once

#include "audio/sound.h"
#include "core/base_objects.h"
#include "core/unsaved_holds.h"
#include "platform/audio_device.h"
#include "platform/types.h"

class CWavePack;

struct SoundPlayParams {
  CWavePack* wavePack = nullptr;
  u8 priority = 255;
  u8 spare = 255;
  u32 minDistance = 0;
  u32 maxDistance = 0;
  u32 flags = 0;
};

struct SoundBufferFormat {
  u32 size = 0;  // bytes
  u32 rate = 0;
  u16 channels = 0;
  u32 bytesPerSecond = 0;
  u32 bitsPerSample = 0;
};

inline constexpr u32 kVoiceFlags3D = 0x200B0;     // 3D, frequency, volume, muted at max distance
inline constexpr u32 kVoiceFlagsPlain = 0x100E0;  // pan, frequency, volume, cursor position 2
inline constexpr i32 kFreeBufferCacheLimit = 64;

class CSoundBuffer : public CObjectBase {
 public:
  // Slots come from the sound buffers' fixed pool; null when it is full.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot);

  CSoundBuffer() = default;
  // The device buffer goes to the free-buffer cache (or is released when it holds 64); a
  // playing voice is stopped by whoever drops it, not here.
  ~CSoundBuffer() override;

  // A device buffer of its own, not from the cache; 1 when it was made.
  u32 Create(u32 rate, u32 channels, u32 bits, u32 seconds, u32 isStatic, u32 creationFlags);
  // The sound's samples in a buffer from the cache or new; 0 while the engine does not run or
  // when no buffer can be had.
  u32 AttachSound(CSound* sound, u32 isStatic);
  // The same with the sound twice in a row, for double-buffered loops.
  u32 AttachSoundTwice(CSound* sound, u32 isStatic);
  // Drops the sound, which the device buffer keeps playing.
  void DetachSound();
  void SetVolumeIndex(i32 index);
  void SetPosition(float x, float y, float z);
  // 1 without a device buffer; plays from the current position.
  u32 Play(u32 playFlags);
  // 0 without a device buffer or when the stop failed.
  u32 Stop();

  u32 currentPosition = 0;
  u32 frequency = 0;
  u32 startPosition = 0;
  u32 endPosition = 0;
  i32 volume = -4000;
  SoundBufferFormat format;
  u32 paused = 0;
  u32 positionFrame = 0xFFFFFFFFu;
  u32 startTime = 0;
  i32 viewLayer = 0;
  i32 positionX = -1;
  i32 positionY = 0;
  i32 positionZ = 0;
  u32 fading = 0;
  i32 fadeStep = 0;
  platform::audio::Buffer* buffer = nullptr;
  platform::audio::Buffer3D* buffer3D = nullptr;
  // Left out of the objects' saved counts: no voice survives a save and load.
  CUnsavedRef object;
  CUnsavedRef owner;
  CSound* sound = nullptr;
  i32 volumePercentage = 0;
  SoundPlayParams playParams;
  u32 halfState = 1;
  // The samples stamp (CSound::GetSamplesStamp) of what the device buffer holds whole, as a
  // single copy; 0 when unknown.
  u32 heldSamples = 0;

 private:
  u32 Attach(CSound* newSound, u32 isStatic, bool twice);
};

// The oldest cached buffer of that size, rate and channel count, else a new one with 3D
// control (mono while the listener is present) or pan control, static when asked, in software
// while hardware voices are off. 1 when *out holds a buffer; *heldSamples, when asked, is the
// samples stamp a cached buffer holds (0 for a new one).
u32 AcquireSoundBuffer(platform::audio::Buffer** out, u32 size, u32 rate, u32 bits, u32 block,
                       u32 stereo, u32 isStatic, u32* heldSamples = nullptr);
// The whole buffer from the start of the sound's samples; a sound without samples leaves it
// silent rather than with what a cached buffer held before.
u32 FillSoundBuffer(platform::audio::Buffer* buffer, CSound* sound, u32 size);
u32 FillSoundBufferRange(platform::audio::Buffer* buffer, u32 offset, CSound* sound, u32 length);
// A cached buffer that already holds the sound's samples as they stand is not copied into
// again; *heldSamples, when asked, is the stamp of what the buffer now holds whole (0 unknown).
u32 LoadSoundIntoBuffer(CSound* sound, platform::audio::Buffer** out, u32 isStatic,
                        SoundBufferFormat& format, u32* heldSamples = nullptr);
u32 LoadSoundIntoDoubleBuffer(CSound* sound, platform::audio::Buffer** out, u32 isStatic,
                              SoundBufferFormat& format);

// Releases every cached device buffer.
void EmptyFreeBufferCache();
// Releases, newest first, the cached buffers whose step lies more than age steps from now.
void PurgeFreeBufferCache(u32 now, u32 age);
i32 FreeBufferCacheSize();
// The live voices of the pool.
u32 LiveSoundBufferCount();
