// Wave packs: the stream form, damaged packs refused before anything is made of them, the
// picks that never repeat, the default pack for a missing one, the preload list and ageing.
#include "audio/wave_pack.h"

#include <gtest/gtest.h>

#include "audio/wave_pack_file.h"
#include "sound_files.h"

namespace {

using namespace sound_test;
using testing_support::WavePackBytes;
using testing_support::WavePackEntryBytes;
using testing_support::WavePackFields;

// One entry for each of the two groups, with different values in the first so that swapped fields
// would show. The names take 9 and 16 bytes in the stream, their terminators included, which the
// size check in the next test counts on.
WavePackFields TwoEntries() {
  WavePackFields fields;
  fields.groupCounts[0] = 1;
  fields.groupCounts[1] = 1;
  fields.entries.push_back({80, 256, 7680, 3, 9, 5, 1, 0xABCD, "shot.wav"});
  fields.entries.push_back({100, 0, 0, 1, 0, 0, 0, 0, "special\\hit.wav"});
  return fields;
}

TEST(WavePackFile, TheBuilderFieldsReadBackInBothVersions) {
  for (u32 version : {0u, 1u}) {
    SCOPED_TRACE(version);
    WavePackFields fields = TwoEntries();
    fields.version = version;
    const std::vector<u8> bytes = WavePackBytes(fields);
    // An entry's fixed fields take 18 bytes in version 0 and 26 in version 1. With the 20-byte
    // header and 25 bytes of names, the packs come to 81 and 97 bytes.
    const u32 fieldBytes = version == 0 ? 18 : 26;
    ASSERT_EQ(bytes.size(), 20u + 2 * fieldBytes + 9 + 16);
    WavePackFile pack;
    ASSERT_EQ(ReadWavePackFile(bytes.data(), bytes.size(), pack), WavePackReadResult::kOk);
    EXPECT_EQ(pack.version, version);
    EXPECT_EQ(pack.groupCounts[0], 1u);
    EXPECT_EQ(pack.groupCounts[1], 1u);
    ASSERT_EQ(pack.entries.size(), 2u);
    const WavePackEntryFields& first = pack.entries[0];
    EXPECT_EQ(first.percentage, 80u);
    EXPECT_EQ(first.minDistance, 256u);
    EXPECT_EQ(first.maxDistance, 7680u);
    EXPECT_EQ(first.priority, 3);
    EXPECT_EQ(first.spare, 9);
    EXPECT_EQ(first.flags, 5u);
    // The 8 bytes that version 0 lacks hold loadFlags and reserved. The builder was given values
    // for both, but a version 0 pack must read back with zeros.
    EXPECT_EQ(first.loadFlags, version == 1 ? 1u : 0u);
    EXPECT_EQ(first.reserved, version == 1 ? 0xABCDu : 0u);
    EXPECT_EQ(first.name, "shot.wav");
    EXPECT_EQ(pack.entries[1].name, "special\\hit.wav");
  }
}

TEST(WavePackFile, DamagedPacksAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    WavePackReadResult expected;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(WavePackFields&);
    // These bytes are dropped after the pack is built, so the lengths written in the header still
    // describe the uncut file.
    size_t cut;
  } cases[] = {
      {"wrong magic", WavePackReadResult::kBadMagic, [](WavePackFields& f) { f.magic = 0x004B5058; }, 0},
      {"version 2", WavePackReadResult::kBadVersion, [](WavePackFields& f) { f.version = 2; }, 0},
      {"A + B above S / 19", WavePackReadResult::kTooManyEntries,
       [](WavePackFields& f) { f.groupCounts[1] = 0xFFFFFFFFu; }, 0},
      {"counts near 2^32 each", WavePackReadResult::kTooManyEntries,
       [](WavePackFields& f) { f.groupCounts[0] = f.groupCounts[1] = 0x80000000u; }, 0},
      {"an entry past the block", WavePackReadResult::kEntryPastBlock,
       [](WavePackFields& f) { f.groupCounts[1] = 2; }, 0},
      {"a name past the block", WavePackReadResult::kEntryPastBlock,
       [](WavePackFields& f) { f.blockBytes = 26 + 9 + 20; }, 1},
      {"a block past the end of the file", WavePackReadResult::kShort, [](WavePackFields&) {}, 1},
      {"a cut header", WavePackReadResult::kShort, [](WavePackFields& f) { f.entries.clear(); }, 1},
  };
  // An entry needs at least 19 bytes: 18 of fields and a name's terminator. The counts 1 +
  // 0xFFFFFFFF, and 0x80000000 twice, both wrap to 0 in 32 bits, so the sum must be made wider to
  // be refused. A count of 3 passes that check, since the block has at least 61 bytes and 61 / 19
  // is 3; the missing third entry is found only when the entries are read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavePackFields fields = TwoEntries();
    c.change(fields);
    std::vector<u8> bytes = WavePackBytes(fields);
    bytes.resize(bytes.size() - c.cut);
    WavePackFile pack;
    const WavePackReadResult result = ReadWavePackFile(bytes.data(), bytes.size(), pack);
    EXPECT_EQ(result, c.expected) << DescribeWavePackResult(result);
  }
}

class WavePackTest : public SoundFilesTest {
 protected:
  // The packs and waves must be in place before Mount, and the pick seeds are replaced last, so
  // picks come from NextSeed and not from the usual source.
  WavePackTest() {
    Put("Wave22KH\\a.wav", ToneWave(22050, 10));
    Put("Wave22KH\\b.wav", ToneWave(22050, 20));
    Put("Wave22KH\\c.wav", ToneWave(22050, 30));
    WavePackFields three;
    three.version = 0;
    three.groupCounts[0] = 3;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) three.entries.push_back({100, 0, 0, 0, 0, 0, 0, 0, name});
    Put("sounds\\Three.wpk", WavePackBytes(three));
    WavePackFields fallback;
    fallback.entries.push_back({50, 0, 0, 0, 0, 0, 0, 0, "a.wav"});
    Put("sounds\\SND_DEFAULT.wpk", WavePackBytes(fallback));
    // The count now says 4 entries where 3 are stored. Three entries of 18 + 6 bytes make a block
    // of 72, and 72 / 19 allows only 3, so the pack is refused on its count.
    WavePackFields damaged = three;
    damaged.groupCounts[1] = 1;
    Put("sounds\\Damaged.wpk", WavePackBytes(damaged));
    Mount();
    SetPickSeedSource(&NextSeed);
  }
  // The seed source is global, so it is reset here; otherwise later tests would go on drawing from
  // NextSeed.
  ~WavePackTest() override { SetPickSeedSource(nullptr); }
  // The static seed carries on from one test to the next, so a test's picks depend on how many
  // were drawn before it. The tests therefore check rules that hold for whatever is picked, not a
  // fixed sequence.
  static u64 NextSeed() {
    static u64 seed = 0;
    return seed += 0x9E3779B9u;
  }
};

TEST_F(WavePackTest, PicksFromAGroupOfThreeNeverRepeatAndAnEmptyGroupGivesNone) {
  CWavePack* pack = CWavePack::GetByName("three");
  ASSERT_NE(pack, nullptr);
  ASSERT_EQ(pack->GetEntryCount(), 3);
  EXPECT_EQ(pack->GetEntry(1).sound->GetName(), CNarrowString("b.wav"));
  u32 percentage = 0, minimum = 0, maximum = 0, flags = 0;
  u8 priority = 0, spare = 0;
  // The starting value is read from the pack, so even the first pick is checked against what was
  // remembered before it.
  u32 last = pack->GetLastPick();
  for (int pick = 0; pick < 50; ++pick) {
    CSound* sound = pack->PickSound(0, percentage, minimum, maximum, priority, spare, flags);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(pack->GetLastPick(), last);
    EXPECT_LT(pack->GetLastPick(), 3u);
    last = pack->GetLastPick();
  }
  EXPECT_EQ(percentage, 100u);
  // An empty group returns null and leaves the last pick alone, so asking for it does not disturb
  // the rule against repeats.
  EXPECT_EQ(pack->PickSound(1, percentage, minimum, maximum, priority, spare, flags), nullptr);
  EXPECT_EQ(pack->GetLastPick(), last);
  EXPECT_NE(pack->PickSound(7, percentage, minimum, maximum, priority, spare, flags), nullptr);
  EXPECT_EQ(pack->GetLastPick(), 0u);  // any other group: entry 0
  pack->Release();
}

TEST_F(WavePackTest, MissingAndDamagedPacksShareOneDefaultPack) {
  CWavePack* missing = CWavePack::GetByName("NoSuchPack");
  CWavePack* again = CWavePack::GetByName("NoSuchPack");
  CWavePack* damaged = CWavePack::GetByName("Damaged");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetName(), CNarrowString(kDefaultWavePack));
  // The default pack is cached under its own name, not under the names that failed, which is why
  // the cache holds one pack after three failed lookups.
  EXPECT_EQ(again, missing);
  EXPECT_EQ(damaged, missing);
  EXPECT_EQ(WavePackCacheSize(), 1u);
  EXPECT_EQ(missing->GetRefCount(), 4u);  // three callers and the preload list
  for (CWavePack* pack : {missing, again, damaged}) pack->Release();
  files.Remove("sounds\\SND_DEFAULT.wpk");
  Mount();
  // The callers' references were released above, so dropping the preload list's reference frees
  // the cached default. Without this step the lookup below could still be answered from the cache,
  // although the file is gone.
  CWavePack::ReleaseAll();
  EXPECT_EQ(CWavePack::GetByName("NoSuchPack"), nullptr);
}

TEST_F(WavePackTest, ThePreloadListKeepsPacksUntilReleasedOrAgedOut) {
  CWavePack* pack = CWavePack::GetByName("Three");
  // The caller's reference goes, but the preload list holds another, so the pack stays cached and
  // the next lookup returns the same object.
  pack->Release();
  EXPECT_EQ(WavePackCacheSize(), 1u);
  EXPECT_EQ(PreloadedWavePackCount(), 1u);
  CWavePack* found = CWavePack::GetByName("THREE");
  EXPECT_EQ(found, pack);
  EXPECT_EQ(found->age, kWavePackFreshAge);
  // Held by a caller it does not age.
  for (int call = 0; call < 40 * 21; ++call) AgeWavePacks();
  // 40 * 21 calls make 40 ageing steps, more than the 30 that remove an unheld pack below, so the
  // unchanged age comes from the caller's reference and not from too short a wait.
  EXPECT_EQ(found->age, kWavePackFreshAge);
  found->Release();
  int calls = 0;
  while (PreloadedWavePackCount() != 0 && calls < 1000) {
    AgeWavePacks();
    ++calls;
  }
  // The pack goes at the 30th ageing step. The first step comes after 1 to 21 calls and the other
  // 29 take 21 calls each, so 610 to 630 calls are needed.
  EXPECT_GE(calls, 29 * 21 + 1);
  EXPECT_LE(calls, 30 * 21);
  // The preload list held the last reference, so leaving the list also takes the pack out of the
  // cache.
  EXPECT_EQ(WavePackCacheSize(), 0u);
  CWavePack::GetByName("Three")->Release();
  CWavePack::ReleaseAll();
  EXPECT_EQ(WavePackCacheSize(), 0u);
}

}  // namespace
