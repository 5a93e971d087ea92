// CSound: one wave file of the wave folder that matches the output rate, shared by name
// through a cache that holds no reference, counted by its users. A lazy sound keeps only its
// header until its samples are first asked for, and loses them again when unplayed for long.
#pragma once

#include <memory>

#include "core/strings.h"
#include "platform/types.h"

class CSound {
 public:
  // The cached sound (any case) unchanged whatever lazy asks, else a new one loaded with
  // Load(fallback, lazy) and cached; one more reference, or null when it cannot load.
  static CSound* GetByName(const char* name, i32 fallback, i32 lazy);

  CSound() = default;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;
  virtual ~CSound();
  // Reads the wave of the name; when that fails and fallback is set, "Default\Default.wav"
  // with its data, marking the sound as the default. Loading again replaces the data.
  virtual i32 Load(i32 fallback, i32 lazy);
  // A wave is one block: writes the loop start and answers 1.
  virtual i32 NextBlock(u32& startPosition);
  // The samples from offset 16-bit values on, loaded first when absent; null when the sound
  // has none there.
  virtual const u8* GetSamples(u32 offset);
  // At 0 the sound leaves the cache and is destroyed.
  virtual u32 Release();
  u32 AddRef() { return ++refCount; }

  const CNarrowString& GetName() const { return name; }
  u32 GetRefCount() const { return refCount; }
  u32 GetDataSize() const { return dataSize; }
  u32 GetBitsPerSample() const { return bitsPerSample; }
  u32 GetSampleRate() const { return sampleRate; }
  u32 GetSampleCount() const { return sampleCount; }
  u32 IsStereo() const { return stereo; }
  u32 IsLoaded() const { return loaded; }
  u32 IsDefault() const { return isDefault; }
  u32 IsLazy() const { return lazy; }
  // Names the samples as they stand: new with each load of them, 0 while there are none, so a
  // device buffer filled under a stamp holds exactly the samples that carry it.
  u32 GetSamplesStamp() const { return samplesStamp; }
  // Voices count themselves here while they hold the samples.
  u32 useCount = 0;
  // Set to 30 at each play; AgeSoundData runs it down.
  u32 age = 0;

 protected:
  u32 refCount = 1;
  CNarrowString name;
  u32 dataSize = 0;
  u32 bitsPerSample = 0;
  u32 sampleRate = 0;
  u32 sampleCount = 0;
  u32 loopStart = 0;
  u32 loopEnd = 0;
  u32 stereo = 0;
  std::unique_ptr<u8[]> data;
  u32 loaded = 0;
  u32 isDefault = 0;
  u32 lazy = 0;
  u32 samplesStamp = 0;

 private:
  bool ReadWave(const char* file, i32 headerOnly);
  void FreeData();
  friend void AgeSoundData();
};

// The wave folder of the output rate ("Wave22KH\", "Wave44KH\"), or null for other rates.
const char* WaveFolder();
// Only while the cache is empty.
void SetSoundCacheBucketCount(u32 count);
u32 SoundCacheSize();
// Acts on its first call and every 21st: lazy sounds unplayed for 30 steps drop their data.
void AgeSoundData();
void ReloadAllSounds();
// The data sizes of the cached sounds whose samples are loaded.
u32 GetLoadedSoundBytes();
