// CWavePack: one ".wpk" file of the folder "sounds", an ordered list of sounds with their play
// settings in two groups that the play entry points draw from at random. Packs are shared by
// name through a cache that holds no reference, and kept alive between uses by the preload
// list, which a mode change, shutdown or the ageing of unused packs empties.
#pragma once

#include "audio/sound.h"
#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

struct CWavePackEntry {
  CRefPtr<CSound> sound;
  u32 percentage = 0;  // of the category's volume; 100 leaves it unchanged
  u32 minDistance = 0;
  u32 maxDistance = 0;
  u8 priority = 0;
  u8 spare = 0;
  u32 flags = 0;      // bit 0 ends with the object, bit 1 two loops at most, bit 2 double-buffered
  u32 loadFlags = 0;  // bit 0 loads the sound lazily
  u32 reserved = 0;
};

struct CWavePackEntryTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CWavePackEntry* entry);
  static void Destroy(CWavePackEntry* entry);
  static void Load(CStream&, CWavePackEntry&) {}
  static void Save(CStream&, const CWavePackEntry&) {}
};

inline constexpr const char* kDefaultWavePack = "SND_DEFAULT";
inline constexpr u32 kWavePackFreshAge = 30;

class CWavePack : public CRefCounted {
 public:
  // The cached pack with its age renewed, else one loaded and entered in the cache and the
  // preload list; a pack that cannot load is replaced by SND_DEFAULT; null when that fails too.
  static CWavePack* GetByName(const char* name);
  // Empties the preload list; packs nobody else holds are destroyed.
  static void ReleaseAll();

  CWavePack() = default;
  ~CWavePack() override;
  // 1, or 0 for a missing or damaged file (its reason in the trace log), leaving the entries
  // as they were.
  i32 Load(const char* name);
  // Group 0 or 1: a random entry of the group other than the last pick when the group has two
  // or more; any other group: entry 0. The entry's sound (not counted) and its settings; null
  // for a group without entries.
  CSound* PickSound(u32 group, u32& percentage, u32& minDistance, u32& maxDistance, u8& priority,
                    u8& spare, u32& flags);

  const CNarrowString& GetName() const { return name; }
  i32 GetEntryCount() const { return entries.GetSize(); }
  const CWavePackEntry& GetEntry(i32 k) const { return entries[k]; }
  u32 GetGroupCount(u32 group) const { return groupCounts[group & 1]; }
  u32 GetLastPick() const { return lastPick; }
  u32 age = kWavePackFreshAge;

 private:
  CNarrowString name;
  CGrowArray<CWavePackEntry, CWavePackEntryTraits> entries;
  u32 groupCounts[2] = {0, 0};
  u32 lastPick = 0;
};

// The source of PickSound's seed: the time-stamp counter, replaceable by tests.
using PickSeedSource = u64 (*)();
void SetPickSeedSource(PickSeedSource source);

// Acts on its first call and every 21st: packs only the preload list holds age, and go at 0.
void AgeWavePacks();
// Loads every cached pack again by its name, then every cached sound.
void ReloadWavePacks();
u32 WavePackCacheSize();
u32 PreloadedWavePackCount();
// The start-up sizes of the sound, wave pack and preload tables; only while they are empty.
void SizeWaveCaches();
// "SoundMemory" (the bytes of loaded samples) and "ReloadSounds".
i32 RegisterSoundConsoleEntries();

// The shell drops the preloaded packs through this seam.
class IWavePackCache {
 public:
  virtual ~IWavePackCache() = default;
  virtual void ReleaseAll() { CWavePack::ReleaseAll(); }
};
extern CServiceSlot<IWavePackCache> wavePackCache;
