// Wave packs, their cache and preload list, the random pick and the ageing of unused packs.
#include "audio/wave_pack.h"

#include <new>
#include <vector>

#include "audio/wave_pack_file.h"
#include "core/console_variables.h"
#include "core/cpu_clock.h"
#include "core/hash_map.h"
#include "core/random.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"

namespace {

using CWavePackCache = CHashMap<CNarrowKeyTraits, CWavePack*>;
using CPreloadList = CHashMap<CNarrowKeyTraits, CRefPtr<CWavePack>>;

constexpr u32 kSoundCacheStartBuckets = 1009;
constexpr u32 kPackStartBuckets = 101;
constexpr i32 kPackAgeingPeriod = 20;

CWavePackCache& PackCache() {
  static CWavePackCache cache;
  return cache;
}

CPreloadList& Preload() {
  static CPreloadList list;
  return list;
}

PickSeedSource pickSeedSource = &ReadTimeStampCounter;
i32 packAgeingCountdown = 0;

// An empty file is not passed to Read; with a good stream the result is true and no bytes, which
// ReadWavePackFile then refuses as short.
bool ReadPackFile(const char* name, std::vector<u8>& bytes) {
  CVirtualFile file;
  if (!OpenVirtualFileFormatted(file, "sounds", "%s.wpk", name)) return false;
  bytes.resize(file.GetDataSize());
  if (!bytes.empty()) file.Read(bytes.data(), u32(bytes.size()));
  return file.GetState() == kStreamGood;
}

i32 SoundMemoryFunction() { return i32(GetLoadedSoundBytes()); }

void ReloadSoundsCommand() { ReloadWavePacks(); }

constexpr CConsoleVariableRow kSoundEntries[] = {
    {"SoundMemory", SoundMemoryFunction, "answers the bytes the loaded sounds hold"},
    {"ReloadSounds", ReloadSoundsCommand, "loads the wave packs anew"},
};

}  // namespace

CServiceSlot<IWavePackCache> wavePackCache("wave pack cache");

void CWavePackEntryTraits::Construct(CWavePackEntry* entry) { new (entry) CWavePackEntry(); }
void CWavePackEntryTraits::Destroy(CWavePackEntry* entry) { entry->~CWavePackEntry(); }

// A hit gains a reference for the caller but is not put back in the preload list. A new pack
// enters both tables only after its file has loaded. The fallback is not cached under the
// requested name, so a later request for a missing pack tries its file again.
CWavePack* CWavePack::GetByName(const char* packName) {
  if (!packName) return nullptr;
  if (CWavePackCache::Node* node = PackCache().Find(packName)) {
    node->value->age = kWavePackFreshAge;
    node->value->AddRef();
    return node->value;
  }
  auto* pack = new CWavePack;
  if (!pack->Load(packName)) {
    delete pack;
    // SND_DEFAULT itself must stop here, or its failed load would call GetByName for the same name
    // without end.
    if (CompareNarrowKey(kDefaultWavePack, packName)) return nullptr;
    return GetByName(kDefaultWavePack);
  }
  PackCache().SetAt(CNarrowString(packName), pack);
  Preload().SetAt(CNarrowString(packName), CRefPtr<CWavePack>(pack));
  return pack;
}

void CWavePack::ReleaseAll() {
  // The references go to held first, so the packs are destroyed when it leaves scope, after the
  // list has been emptied, and not in the middle of the walk.
  std::vector<CRefPtr<CWavePack>> held;
  CPreloadList& list = Preload();
  for (CPreloadList::Node* n = list.First(); n; n = list.Next(n)) held.push_back(std::move(n->value));
  list.RemoveAll();
}

CWavePack::~CWavePack() {
  CWavePackCache& cache = PackCache();
  CWavePackCache::Node* node = cache.Find(name.Text());
  // A pack whose load failed has a name but no entry of its own, so an entry is removed only if it
  // points to this very object.
  if (node && node->value == this) {
    cache.RemoveKey(name.Text());
    if (cache.IsEmpty()) cache.RemoveAll();
  }
}

i32 CWavePack::Load(const char* packName) {
  name = packName;
  std::vector<u8> bytes;
  if (!ReadPackFile(packName, bytes)) return 0;
  WavePackFile file;
  // Parsing fills a local file, and the counts and entries below change only once the whole pack
  // has been accepted.
  const WavePackReadResult result = ReadWavePackFile(bytes.data(), bytes.size(), file);
  if (result != WavePackReadResult::kOk) {
    WriteTraceLog("Wave pack %s refused: %s\n", packName, DescribeWavePackResult(result));
    return 0;
  }
  groupCounts[0] = file.groupCounts[0];
  groupCounts[1] = file.groupCounts[1];
  const i32 total = i32(file.entries.size());
  if (total == 0)
    entries.RemoveAll();
  else
    entries.SetSize(total);
  for (i32 k = 0; k < total; ++k) {
    const WavePackEntryFields& fields = file.entries[size_t(k)];
    CWavePackEntry& entry = entries[k];
    entry.percentage = fields.percentage;
    entry.minDistance = fields.minDistance;
    entry.maxDistance = fields.maxDistance;
    entry.priority = fields.priority;
    entry.spare = fields.spare;
    entry.flags = fields.flags;
    entry.loadFlags = fields.loadFlags;
    entry.reserved = fields.reserved;
    entry.sound.Attach(CSound::GetByName(fields.name.c_str(), 1, i32(fields.loadFlags & 1)));
  }
  return 1;
}

CSound* CWavePack::PickSound(u32 group, u32& percentage, u32& minDistance, u32& maxDistance,
                             u8& priority, u8& spare, u32& flags) {
  CrtSeed(u32(pickSeedSource()));
  const u32 r = CrtRand();
  u32 index = 0;
  if (group == 0 || group == 1) {
    const u32 count = groupCounts[group];
    // A group without entries has nothing to pick from (and no count to divide by).
    if (count == 0) return nullptr;
    u32 k = r % count;
    // For group 0 with 4 entries and last pick 3, r = 8 gives k = 0, raised to 1, and index (3 +
    // 1) % 4 = 0; a step of 0 would give 3 again.
    if (k == 0) k = 1;
    // The entries of group 1 follow those of group 0 in one list, hence the offset. The sum is
    // taken in 64 bits so that it cannot wrap.
    index = u32((u64(lastPick) + k) % count) + (group == 1 ? groupCounts[0] : 0);
  }
  // Groups other than 0 and 1 keep index 0, which an empty pack does not have. The output
  // arguments are untouched on this return.
  if (index >= u32(entries.GetSize())) return nullptr;
  lastPick = index;
  const CWavePackEntry& entry = entries[i32(index)];
  percentage = entry.percentage;
  minDistance = entry.minDistance;
  maxDistance = entry.maxDistance;
  priority = entry.priority;
  spare = entry.spare;
  flags = entry.flags;
  return entry.sound.Get();
}

void SetPickSeedSource(PickSeedSource source) {
  pickSeedSource = source ? source : &ReadTimeStampCounter;
}

// A pack with other holders keeps its age unchanged. One at age 30 that stays unused is dropped on
// the 30th acting call, 29 * 21 = 609 calls after the first of them.
void AgeWavePacks() {
  if (--packAgeingCountdown >= 0) return;
  packAgeingCountdown = kPackAgeingPeriod;
  CPreloadList& list = Preload();
  // Names are collected as copies and removed after the walk, since removing a key during it could
  // free the node that Next needs.
  std::vector<CNarrowString> expired;
  for (CPreloadList::Node* n = list.First(); n; n = list.Next(n)) {
    CWavePack* pack = n->value.Get();
    if (!pack || pack->GetRefCount() != 1) continue;
    if (pack->age > 0) --pack->age;
    if (pack->age < 1) expired.push_back(n->key);
  }
  for (const CNarrowString& packName : expired) list.RemoveKey(packName.Text());
}

void ReloadWavePacks() {
  CWavePackCache& cache = PackCache();
  for (CWavePackCache::Node* n = cache.First(); n; n = cache.Next(n)) {
    // The copy is needed because Load assigns its argument to the pack's own name.
    const CNarrowString packName = n->value->GetName();
    n->value->Load(packName.Text());
  }
  ReloadAllSounds();
}

u32 WavePackCacheSize() { return u32(PackCache().GetCount()); }
u32 PreloadedWavePackCount() { return u32(Preload().GetCount()); }

void SizeWaveCaches() {
  SetSoundCacheBucketCount(kSoundCacheStartBuckets);
  PackCache().SetBucketCount(kPackStartBuckets);
  Preload().SetBucketCount(kPackStartBuckets);
}

i32 RegisterSoundConsoleEntries() {
  return RegisterConsoleVariables(kSoundEntries);
}
