// CSoundPack: the loaded wave packs of one sound-pack record, shared by record id through a
// cache that holds no reference of its own.
#pragma once

#include "audio/wave_pack.h"
#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"

class CSoundPack : public CRefCounted {
 public:
  // The pack of the record with one more reference, loaded on first use; never null.
  static CSoundPack* Get(i32 recordId);
  // The last reference takes the pack out of the cache.
  ~CSoundPack() override;
  // Slot k holds the wave pack named by the record's field k; empty fields stay null.
  i32 Load(i32 recordId);

  i32 GetSlotCount() const { return wavePacks.GetSize(); }
  CWavePack* GetSlot(i32 k) const { return wavePacks[k].Get(); }
  i32 GetRecordId() const { return recordId; }

 private:
  CRefPtrArray<CWavePack> wavePacks;
  i32 recordId = -1;
};

// Only while the cache is empty; the count stays when the cache frees its buckets.
void SetSoundPackCacheBucketCount(u32 count);
u32 SoundPackCacheSize();
bool SoundPackCacheHasBuckets();

// Serves the object model's sound packs from the cache; called once at start-up.
void RegisterSoundPackServices();
