// Sound packs by record id: the cache's bucket is (id >> 4) mod the bucket count, and an
// entry lives exactly as long as its pack.
#include "audio/sound_pack.h"

#include "core/hash_map.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/object_services.h"

namespace {

using CSoundPackCache = CHashMap<CU32KeyTraits, CSoundPack*>;

CSoundPackCache& Cache() {
  static CSoundPackCache cache;
  return cache;
}

}  // namespace

// A miss loads the pack before storing it, and the cache takes no reference for its pointer: a new
// pack goes out with the count it was made with, and only a hit calls AddRef.
CSoundPack* CSoundPack::Get(i32 id) {
  if (CSoundPackCache::Node* node = Cache().Find(u32(id))) {
    node->value->AddRef();
    return node->value;
  }
  auto* pack = new CSoundPack;
  pack->Load(id);
  Cache().SetAt(u32(id), pack);
  return pack;
}

CSoundPack::~CSoundPack() {
  CSoundPackCache& cache = Cache();
  CSoundPackCache::Node* node = cache.Find(u32(recordId));
  // The entry goes only if it still points at this pack; a pack that was never loaded looks up id
  // -1 and must not remove another's entry.
  if (node && node->value == this) {
    cache.RemoveKey(u32(recordId));
    if (cache.IsEmpty()) cache.RemoveAll();
  }
}

i32 CSoundPack::Load(i32 id) {
  recordId = id;
  const CRecordEntry* entry = GetRecordEntry(id);
  // An unknown record counts as zero fields: the pack stays empty but is cached like any other,
  // and the null entry is not dereferenced because the loop below makes no pass.
  i32 fields = entry ? entry->GetFieldCount() : 0;
  if (fields == 0)
    wavePacks.RemoveAll();
  else
    wavePacks.SetSize(fields);
  for (i32 k = 0; k < fields; ++k) {
    const char* name = entry->GetString(k);
    if (name) wavePacks[k].Attach(CWavePack::GetByName(name));
  }
  return 1;
}

void SetSoundPackCacheBucketCount(u32 count) { Cache().SetBucketCount(count); }

u32 SoundPackCacheSize() { return u32(Cache().GetCount()); }

bool SoundPackCacheHasBuckets() { return Cache().HasBuckets(); }

namespace {

class CCachedSoundPackSource final : public ISoundPackSource {
 public:
  CRefCounted* GetSoundPack(i32 recordId) override { return CSoundPack::Get(recordId); }
};

CCachedSoundPackSource cachedSoundPackSource;

}  // namespace

void RegisterSoundPackServices() { soundPackSource.Install(&cachedSoundPackSource); }
