// Wave files: the stream form read field by field, damaged files refused with their reason,
// the default wave in place of a refused one, rounding of the data and the rate's folder.
#include "audio/wave_file.h"

#include <gtest/gtest.h>

#include "sound_files.h"

namespace {

using namespace sound_test;
using testing_support::WaveFileBytes;

// The expected size adds up the stream: 12 bytes of RIFF header, 24 of format chunk, 12 of LIST
// chunk (8 of header and 4 of data), 8 of data header and 8 of samples. The data offset is the
// same sum without the samples, 56, which shows that the LIST chunk was stepped over.
TEST(WaveFile, TheBuilderFieldsReadBackAsTheHeader) {
  WaveFields fields;
  fields.channels = 2;
  fields.sampleRate = 44100;
  fields.chunks.push_back({"LIST", {1, 2, 3, 4}});
  fields.samples = {9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<u8> bytes = WaveFileBytes(fields);
  ASSERT_EQ(bytes.size(), 12u + 24u + 12u + 8u + 8u);
  WaveHeader header;
  ASSERT_EQ(ReadWaveHeader(bytes.data(), bytes.size(), header), WaveReadResult::kOk);
  EXPECT_EQ(header.channels, 2);
  EXPECT_EQ(header.sampleRate, 44100u);
  EXPECT_EQ(header.bitsPerSample, 16);
  EXPECT_EQ(header.dataOffset, 12u + 24u + 12u + 8u);
  EXPECT_EQ(header.dataBytes, 8u);
}

TEST(WaveFile, DamagedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    WaveReadResult expected;
    WaveFields fields;
    size_t cut = 0;  // bytes dropped from the end
  };
  WaveFields good;
  good.samples = std::vector<u8>(64, 1);
  std::vector<Case> cases;
  // Each case starts from a copy of the good file and changes one thing, so the reason returned
  // can be tied to that change. The change is applied to the fields before the bytes are built;
  // cut is applied after.
  auto add = [&](const char* what, WaveReadResult expected, auto change, size_t cut = 0) {
    Case c{what, expected, good, cut};
    change(c.fields);
    cases.push_back(c);
  };
  add("wrong magic", WaveReadResult::kNotRiff, [](WaveFields& f) { f.riff = "RIFX"; });
  add("not WAVE", WaveReadResult::kNotWave, [](WaveFields& f) { f.wave = "AVI "; });
  add("a chunk before the format", WaveReadResult::kFormatNotFirst, [](WaveFields& f) { f.formatId = "LIST"; });
  add("an 18-byte format", WaveReadResult::kFormatSize, [](WaveFields& f) { f.formatBytes = 18; });
  add("floating point", WaveReadResult::kNotPcm, [](WaveFields& f) { f.formatTag = 3; });
  add("no data chunk", WaveReadResult::kNoData, [](WaveFields& f) { f.withData = false; });
  // The good file holds 64 sample bytes, so 65 is the smallest size that runs past its end.
  add("data past the end", WaveReadResult::kDataPastEnd, [](WaveFields& f) { f.dataBytes = 65; });
  // The samples begin at 12 + 24 + 8 = 44. In 32 bits, 44 + 0xFFFFFFF9 wraps to 37, which lies
  // inside the file, so a bounds check made with that sum would accept the chunk.
  add("a size near 2^32", WaveReadResult::kDataPastEnd, [](WaveFields& f) { f.dataBytes = 0xFFFFFFF9u; });
  add("a skipped chunk near 2^32", WaveReadResult::kNoData,
      [](WaveFields& f) { f.chunks.push_back({"LIST", {}}); });
  // Without a data chunk the file is 12 + 24 = 36 bytes long; dropping 10 leaves 26, which ends
  // inside the format chunk.
  add("cut inside the format", WaveReadResult::kShort, [](WaveFields& f) { f.withData = false; }, 10);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> bytes = WaveFileBytes(c.fields);
    // The size is patched after building because the chunk is really empty. Its id starts at 12 +
    // 24 = 36 and its size at 40, so the four bytes become 0xFFFFFFFF and the skip must end in
    // kNoData instead of wrapping back into the file.
    if (std::string(c.what) == "a skipped chunk near 2^32") {
      for (int i = 0; i < 4; ++i) bytes[size_t(40 + i)] = 0xFF;  // the LIST chunk's size
    }
    bytes.resize(bytes.size() - c.cut);
    WaveHeader header;
    const WaveReadResult result = ReadWaveHeader(bytes.data(), bytes.size(), header);
    EXPECT_EQ(result, c.expected) << DescribeWaveResult(result);
    // A result without its own text would come back as "unknown", so this also guards the
    // description table for the reasons listed here.
    EXPECT_STRNE(DescribeWaveResult(result), "unknown");
  }
  WaveHeader header;
  EXPECT_EQ(ReadWaveHeader(nullptr, 0, header), WaveReadResult::kShort);
}

class WaveLoadTest : public SoundFilesTest {};

// The second argument of GetByName chooses what a failure gives: 0 returns null, 1 returns the
// default wave. The refused file is otherwise well formed, with real samples behind its 18-byte
// format, so the format size alone causes the refusal.
TEST_F(WaveLoadTest, ARefusedWaveIsNullOrTheDefaultWithFallback) {
  WaveFields eighteen;
  eighteen.formatBytes = 18;
  eighteen.samples = std::vector<u8>(32, 5);
  Put("Wave22KH\\bad.wav", testing_support::WaveFileBytes(eighteen));
  Mount();
  EXPECT_EQ(CSound::GetByName("bad.wav", 0, 0), nullptr);
  EXPECT_EQ(CSound::GetByName("missing.wav", 0, 0), nullptr);
  CSound* fallback = CSound::GetByName("bad.wav", 1, 0);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->IsDefault());
  EXPECT_EQ(fallback->GetSampleRate(), 22050u);
  EXPECT_EQ(fallback->GetDataSize(), 200u);
  // A path past 259 characters counts as missing: the default again.
  CSound* longName = CSound::GetByName((std::string(260, 'a') + ".wav").c_str(), 1, 0);
  ASSERT_NE(longName, nullptr);
  EXPECT_TRUE(longName->IsDefault());
  longName->Release();
  fallback->Release();
}

// 1001 bytes round up to 1008, the next multiple of 8, and the 7 added bytes repeat byte 1000. At
// two bytes a sample that makes 504 samples, so index 504 is the first one past the end.
TEST_F(WaveLoadTest, DataIsRoundedToEightBytesRepeatingItsLastByte) {
  WaveFields fields;
  // This extra chunk stands between the format and the data, so the load has to skip it to find
  // the samples.
  fields.chunks.push_back({"fact", {1, 0, 0, 0}});
  for (u32 i = 0; i < 1001; ++i) fields.samples.push_back(u8(i * 7));
  Put("Wave22KH\\odd.wav", testing_support::WaveFileBytes(fields));
  WaveFields empty;
  Put("Wave22KH\\empty.wav", testing_support::WaveFileBytes(empty));
  Mount();
  CSound* sound = CSound::GetByName("odd.wav", 0, 0);
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->IsDefault());
  EXPECT_EQ(sound->GetDataSize(), 1008u);
  EXPECT_EQ(sound->GetSampleCount(), 504u);
  const u8* data = sound->GetSamples(0);
  ASSERT_NE(data, nullptr);
  // Byte 999 is 81 and byte 1000 is 88 after the cast to u8. As they differ, a fill that repeated
  // the wrong byte would show.
  EXPECT_EQ(data[999], u8(999 * 7));
  for (u32 i = 1000; i < 1008; ++i) EXPECT_EQ(data[i], u8(1000 * 7)) << i;
  EXPECT_EQ(sound->GetSamples(504), nullptr);  // past the end
  // No bytes: nothing to repeat, and no samples.
  CSound* none = CSound::GetByName("empty.wav", 0, 0);
  // A wave without samples still loads as a sound; it is not treated as a refused file.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetDataSize(), 0u);
  EXPECT_EQ(none->GetSamples(0), nullptr);
  none->Release();
  sound->Release();
}

TEST_F(WaveLoadTest, TheOutputRateChoosesTheWaveFolder) {
  Put("Wave44KH\\special\\rain.wav", ToneWave(44100, 441));
  Mount();
  struct Case {
    u32 rate;
    bool found;
  } cases[] = {{44100, true}, {22050, false}, {11025, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // The rate is set before the lookup because it selects the folder searched. The file exists
    // only under Wave44KH, so the two lower rates find nothing and do not fall back to the higher
    // one. The request also differs from the stored name in case.
    SoundEngine().outputRate = c.rate;
    CSound* rain = CSound::GetByName("special\\RAIN.wav", 0, 0);
    EXPECT_EQ(rain != nullptr, c.found);
    if (rain) {
      EXPECT_EQ(rain->GetSampleRate(), 44100u);
      // Released within its own pass, so that no sound held from one rate plays a part in the next
      // lookup.
      rain->Release();
    }
  }
}

TEST_F(WaveLoadTest, LazySoundsLoadTheirSamplesWhenAskedAndACachedSoundComesBackUnchanged) {
  Put("Wave22KH\\shot.wav", ToneWave(22050, 2205));
  Mount();
  CSound* lazy = CSound::GetByName("shot.wav", 0, 1);
  ASSERT_NE(lazy, nullptr);
  EXPECT_TRUE(lazy->IsLazy());
  EXPECT_FALSE(lazy->IsLoaded());
  // The size is known before the samples are loaded: 2205 samples of 2 bytes are 4410 bytes,
  // rounded up to 4416. The count of loaded bytes stays 0 until GetSamples brings them in.
  EXPECT_EQ(lazy->GetDataSize(), 4416u);
  EXPECT_EQ(GetLoadedSoundBytes(), 0u);
  EXPECT_NE(lazy->GetSamples(0), nullptr);
  EXPECT_TRUE(lazy->IsLoaded());
  EXPECT_EQ(GetLoadedSoundBytes(), 4416u);
  // Asked again, lazily or not, it is the same sound with its samples.
  CSound* again = CSound::GetByName("SHOT.WAV", 0, 1);
  EXPECT_EQ(again, lazy);
  EXPECT_TRUE(again->IsLoaded());
  // The second lookup added a reference to the one cached sound, although the name was written in
  // another case.
  EXPECT_EQ(lazy->GetRefCount(), 2u);
  again->Release();
  // Unplayed, it drops its samples at the 31st ageing step; one call in 21 ages, the
  // first one wherever the countdown stands.
  lazy->age = 30;
  int calls = 0;
  while (lazy->IsLoaded() && calls < 1000) {
    AgeSoundData();
    ++calls;
  }
  // Only the wait for the first ageing step varies, from 1 to 21 calls; the 30 further steps take
  // 21 calls each. That gives 631 to 651 calls. The test still holds its reference throughout, so
  // ageing drops the samples and leaves the sound object alive.
  EXPECT_GE(calls, 30 * 21 + 1);
  EXPECT_LE(calls, 31 * 21);
  lazy->Release();
  EXPECT_EQ(SoundCacheSize(), 0u);
}

}  // namespace
