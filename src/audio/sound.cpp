// Sounds and their cache; a wave is read whole through the virtual file system and checked by
// the wave reader before anything of it is kept.
#include "audio/sound.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_engine.h"
#include "audio/wave_file.h"
#include "core/hash_map.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"

namespace {

// Never 0, which means no samples; shared by every sound, so that no two loads carry the same.
u32 NextSamplesStamp() {
  static std::atomic<u32> last{0};
  u32 stamp = ++last;
  while (stamp == 0) stamp = ++last;
  return stamp;
}

using CSoundCache = CHashMap<CNarrowKeyTraits, CSound*>;

constexpr size_t kMaxWavePath = 259;
constexpr const char* kDefaultWave = "Default\\Default.wav";
constexpr i32 kAgeingPeriod = 20;

// Built on first use, so it does not depend on the order in which static objects are set up. It
// holds plain pointers without a reference; a sound takes its own entry out in Release.
CSoundCache& SoundCache() {
  static CSoundCache cache;
  return cache;
}

i32 ageingCountdown = 0;

bool ReadWholeFile(const char* path, std::vector<u8>& bytes) {
  CVirtualFile file;
  if (!file.Open(path, kModeRead)) return false;
  bytes.resize(file.GetDataSize());
  if (!bytes.empty()) file.Read(bytes.data(), u32(bytes.size()));
  // The stream's state after the read decides, so a failed read is refused here. An empty file can
  // pass and is left to the header check.
  return file.GetState() == kStreamGood;
}

}  // namespace

// Any other output rate has no folder, and then ReadWave fails for every wave, the default one
// included.
const char* WaveFolder() {
  switch (SoundOutputRate()) {
    case 22050: return "Wave22KH\\";
    case 44100: return "Wave44KH\\";
    default: return nullptr;
  }
}

// A cached sound gains a reference on each call, which the caller gives back with Release;
// fallback and lazyLoad then have no effect. A sound that took the default wave is still cached
// under the name asked for.
CSound* CSound::GetByName(const char* soundName, i32 fallback, i32 lazyLoad) {
  if (!soundName) return nullptr;
  if (CSoundCache::Node* node = SoundCache().Find(soundName)) {
    node->value->AddRef();
    return node->value;
  }
  auto* sound = new CSound;
  sound->name = soundName;
  if (!sound->Load(fallback, lazyLoad)) {
    delete sound;
    return nullptr;
  }
  SoundCache().SetAt(CNarrowString(soundName), sound);
  return sound;
}

CSound::~CSound() = default;

u32 CSound::Release() {
  const u32 left = --refCount;
  if (left != 0) return left;
  CSoundCache& cache = SoundCache();
  CSoundCache::Node* node = cache.Find(name.Text());
  // The entry is removed only if it is this very sound, since an uncached sound may share its name
  // with a cached one.
  if (node && node->value == this) {
    cache.RemoveKey(name.Text());
    if (cache.IsEmpty()) cache.RemoveAll();
  }
  delete this;
  return 0;
}

i32 CSound::Load(i32 fallback, i32 lazyLoad) {
  if (ReadWave(name.Text(), lazyLoad)) return 1;
  if (!fallback) return 0;
  isDefault = 1;
  // The default wave is read in full even when lazy loading was asked for.
  return ReadWave(kDefaultWave, 0) ? 1 : 0;
}

bool CSound::ReadWave(const char* file, i32 headerOnly) {
  const char* folder = WaveFolder();
  if (!folder) return false;
  const size_t folderLength = std::strlen(folder);
  const size_t fileLength = std::strlen(file);
  // Both folder names have 9 characters, which leaves 250 for the wave's name.
  if (folderLength + fileLength > kMaxWavePath) return false;
  std::string path = std::string(folder) + file;
  std::vector<u8> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) return false;
  WaveHeader header;
  const WaveReadResult result = ReadWaveHeader(bytes.data(), bytes.size(), header);
  if (result != WaveReadResult::kOk) {
    WriteTraceLog("Wave %s refused: %s\n", path.c_str(), DescribeWaveResult(result));
    return false;
  }
  // Rounds up to a multiple of 8: 13 bytes become 16, and 16 stay 16. The limit below is the
  // largest such multiple that fits in 32 bits.
  const u64 rounded = (header.dataBytes + 7) & ~u64(7);
  if (rounded > 0xFFFFFFF8u) {
    WriteTraceLog("Wave %s refused: %s\n", path.c_str(), "the data is too large");
    return false;
  }
  stereo = header.channels != 1 ? 1 : 0;
  sampleRate = header.sampleRate;
  bitsPerSample = header.bitsPerSample;
  dataSize = u32(rounded);
  sampleCount = dataSize / 2;
  // The whole file has been read and checked by now, but a lazy load keeps only the format;
  // GetSamples fetches the samples when they are first wanted.
  if (headerOnly) {
    lazy = 1;
    return true;
  }
  FreeData();
  if (dataSize != 0) {
    data.reset(new u8[dataSize]);
    std::memcpy(data.get(), bytes.data() + header.dataOffset, size_t(header.dataBytes));
    // The rounding bytes repeat the last sample byte; a chunk of no bytes has none to repeat.
    if (header.dataBytes != 0)
      std::memset(data.get() + header.dataBytes, data[header.dataBytes - 1],
                  size_t(rounded - header.dataBytes));
  }
  loaded = 1;
  // A wave without data counts as loaded but keeps stamp 0, so GetSamples answers null without
  // reading the file again.
  samplesStamp = data ? NextSamplesStamp() : 0;
  return true;
}

void CSound::FreeData() {
  data.reset();
  loaded = 0;
  samplesStamp = 0;
}

// A plain sound is a single block that goes on at loopStart, so it never reports an end.
i32 CSound::NextBlock(u32& startPosition) {
  startPosition = loopStart;
  return 1;
}

// Loads samples that were left out or aged away. The offset counts two-byte units, so 100 means
// byte 200, and is widened so that doubling cannot wrap. The pointer holds only until the samples
// are freed or reloaded.
const u8* CSound::GetSamples(u32 offset) {
  if (!loaded) Load(1, 0);
  if (!loaded || !data || u64(offset) * 2 >= dataSize) return nullptr;
  return data.get() + size_t(offset) * 2;
}

void SetSoundCacheBucketCount(u32 count) { SoundCache().SetBucketCount(count); }

u32 SoundCacheSize() { return u32(SoundCache().GetCount()); }

// Does its work on one call in 21. Each such round lowers the age of loaded lazy sounds and frees
// the samples of those already at 0, so an age of 2 lasts until the third round. The sound itself
// stays cached with its format.
void AgeSoundData() {
  if (--ageingCountdown >= 0) return;
  ageingCountdown = kAgeingPeriod;
  for (CSoundCache::Node* n = SoundCache().First(); n; n = SoundCache().Next(n)) {
    CSound* sound = n->value;
    if (!sound->lazy || !sound->loaded) continue;
    if (sound->age > 0)
      --sound->age;
    else
      sound->FreeData();
  }
}

// Waves are looked up again by the current output rate's folder. Lazy sounds are loaded in full
// too, but stay marked lazy, so ageing can free them again.
void ReloadAllSounds() {
  for (CSoundCache::Node* n = SoundCache().First(); n; n = SoundCache().Next(n)) n->value->Load(1, 0);
}

u32 GetLoadedSoundBytes() {
  u32 total = 0;
  for (CSoundCache::Node* n = SoundCache().First(); n; n = SoundCache().Next(n))
    if (n->value->IsLoaded()) total += n->value->GetDataSize();
  return total;
}
