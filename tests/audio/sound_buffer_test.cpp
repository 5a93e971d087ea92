// Voices and the free-buffer cache on the headless device: reuse by size, rate and channels,
// the cache's limit, the creation flags, and what a voice without a buffer answers.
#include "audio/sound_buffer.h"

#include <gtest/gtest.h>

#include "sound_files.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

// Starts an engine at 22050 Hz over four waves for the voice tests. Three of them are related:
// mono.wav and higher.wav hold 2205 mono frames each, so their buffers are interchangeable, while
// stereo.wav has the same rate and length but two channels.
class SoundBufferTest : public SoundFilesTest {
 protected:
  SoundBufferTest() {
    Put("Wave22KH\\mono.wav", ToneWave(22050, 2205));
    Put("Wave22KH\\stereo.wav", ToneWave(22050, 2205, 2));
    // Sets only the samples, so the rate and channel count are the defaults of WaveFields. They
    // have to match mono.wav, or the reuse test below could not hand one sound's buffer to the
    // other.
    WaveFields higher;
    higher.samples = testing_support::ToneSamples(22050, 3000, 2205, 8000, 1);
    Put("Wave22KH\\higher.wav", testing_support::WaveFileBytes(higher));
    WaveFields noBits;
    noBits.bitsPerSample = 0;
    noBits.samples = std::vector<u8>(400, 0);
    Put("Wave22KH\\nobits.wav", testing_support::WaveFileBytes(noBits));
    // Mounts the archive, so every Put has to come before it.
    StartEngine();
    // Drops the calls logged by the engine's start, so a test reads its own.
    headless::TakeCallLog();
  }
  // The caller owns a reference and must release it, or the base fixture's destructor reports a
  // sound left in the cache.
  CSound* Sound(const char* name) {
    CSound* sound = CSound::GetByName(name, 0, 0);
    EXPECT_NE(sound, nullptr) << name;
    return sound;
  }
};

TEST_F(SoundBufferTest, ASecondPlayTakesTheFirstOnesBufferFromTheCache) {
  CSound* sound = Sound("mono.wav");
  auto* first = new CSoundBuffer;
  ASSERT_EQ(first->AttachSound(sound, 0), 1u);
  EXPECT_EQ(sound->useCount, 1u);
  // The 2205 frames of 2 bytes make 4410 bytes, and the buffer is larger at 4416; the stereo
  // wave's 8820 likewise become 8824.
  EXPECT_EQ(first->format.size, 4416u);
  EXPECT_EQ(first->frequency, 22050u);
  EXPECT_EQ(first->volume, 0);
  platform::audio::Buffer* device = first->buffer;
  first->Release();
  EXPECT_EQ(sound->useCount, 0u);
  EXPECT_EQ(FreeBufferCacheSize(), 1);
  auto* second = new CSoundBuffer;
  ASSERT_EQ(second->AttachSound(sound, 0), 1u);
  EXPECT_EQ(second->buffer, device);
  EXPECT_EQ(FreeBufferCacheSize(), 0);
  // A stereo sound of the same rate does not match the cached mono buffer.
  second->Release();
  CSound* stereo = Sound("stereo.wav");
  auto* third = new CSoundBuffer;
  // Asks for room for the sound twice over, so size as well as channels rules out the cached mono
  // buffer, which stays behind as the one entry counted below.
  ASSERT_EQ(third->AttachSoundTwice(stereo, 0), 1u);
  EXPECT_NE(third->buffer, device);
  EXPECT_EQ(third->format.size, 2u * stereo->GetDataSize());
  EXPECT_EQ(FreeBufferCacheSize(), 1);
  third->Release();
  stereo->Release();
  sound->Release();
}

TEST_F(SoundBufferTest, TheCacheHolds64AndThe65thReleaseFreesItsBuffer) {
  CSound* sound = Sound("mono.wav");
  std::vector<CSoundBuffer*> voices;
  // Counted first because the engine's start may already have made buffers of its own.
  const u32 before = LiveSoundBufferCount();
  // All 65 voices are held at once. Releasing one inside the loop would let the next take its
  // buffer from the cache, and fewer than 65 would be made.
  for (int k = 0; k < kFreeBufferCacheLimit + 1; ++k) {
    voices.push_back(new CSoundBuffer);
    ASSERT_EQ(voices.back()->AttachSound(sound, 0), 1u);
  }
  EXPECT_EQ(LiveSoundBufferCount(), before + 65u);
  for (int k = 0; k < kFreeBufferCacheLimit; ++k) voices[size_t(k)]->Release();
  EXPECT_EQ(FreeBufferCacheSize(), kFreeBufferCacheLimit);
  // Taken with the cache full, so the last release must lower it by one and emptying the cache by
  // another 64.
  const i32 alive = headless::LiveObjectCount();
  voices.back()->Release();
  EXPECT_EQ(FreeBufferCacheSize(), kFreeBufferCacheLimit);
  EXPECT_EQ(headless::LiveObjectCount(), alive - 1);
  EmptyFreeBufferCache();
  EXPECT_EQ(headless::LiveObjectCount(), alive - 1 - kFreeBufferCacheLimit);
  sound->Release();
}

TEST_F(SoundBufferTest, CreationFlagsFollowTheListenerAndTheHardwareSwitch) {
  struct Case {
    const char* sound;
    bool hardware;
    std::string call;
  } cases[] = {
      {"mono.wav", true, "CreateSoundBuffer 0x200B0 4416 hrtf"},
      {"mono.wav", false, "CreateSoundBuffer 0x200B8 4416 hrtf"},
      {"stereo.wav", true, "CreateSoundBuffer 0x100E0 8824"},
      {"stereo.wav", false, "CreateSoundBuffer 0x100E8 8824"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Without this the second mono case would reuse the first one's buffer, and no
    // CreateSoundBuffer call would be logged. The switch changes only the 0x8 bit: 0x200B0 becomes
    // 0x200B8.
    EmptyFreeBufferCache();
    c.hardware ? AllowHardwareVoices() : ForceSoftwareVoices();
    CSound* sound = Sound(c.sound);
    auto* voice = new CSoundBuffer;
    ASSERT_EQ(voice->AttachSound(sound, 0), 1u);
    EXPECT_TRUE(Logged(headless::TakeCallLog(), c.call));
    voice->Release();
    sound->Release();
  }
}

TEST_F(SoundBufferTest, ABitsFieldOf0Means16AndAVoiceWithoutABufferIsInert) {
  CSound* sound = Sound("nobits.wav");
  auto* voice = new CSoundBuffer;
  ASSERT_EQ(voice->AttachSound(sound, 0), 1u);
  EXPECT_EQ(voice->format.bitsPerSample, 16u);
  voice->Release();
  sound->Release();
  auto* empty = new CSoundBuffer;
  // Play answers 1 even with nothing to play, so its result alone doesn't show that a voice
  // sounds.
  EXPECT_EQ(empty->Play(0), 1u);
  EXPECT_EQ(empty->Stop(), 0u);
  EXPECT_EQ(empty->AttachSound(nullptr, 0), 0u);
  empty->Release();
}

TEST_F(SoundBufferTest, ASoundWithoutSamplesLeavesACachedBufferSilent) {
  CSound* sound = Sound("mono.wav");
  auto* voice = new CSoundBuffer;
  ASSERT_EQ(voice->AttachSound(sound, 0), 1u);
  // The attach has already copied the tone in; a null source overwrites the whole buffer with
  // silence, so a peak of 0 proves the tone is gone.
  ASSERT_EQ(FillSoundBuffer(voice->buffer, nullptr, voice->format.size), 1u);
  ASSERT_EQ(voice->Play(0), 1u);
  headless::AdvanceMilliseconds(50);
  const std::vector<i16> mix = headless::TakeMix();
  EXPECT_EQ(testing_support::MeasureChannel(mix, 0).peak, 0);
  voice->Stop();
  voice->Release();
  sound->Release();
}

// What a voice of the sound plays in its first 50 ms, and whether its attach wrote the buffer.
struct HeardVoice {
  std::vector<i16> mix;
  bool copied = false;
  platform::audio::Buffer* device = nullptr;
};

// Releasing the voice at the end puts its buffer in the cache, where the next call can find it.
// The checks are EXPECT because gtest's ASSERT can't be used in a function that returns a value.
HeardVoice PlayOnce(CSound* sound) {
  headless::TakeCallLog();
  auto* voice = new CSoundBuffer;
  HeardVoice heard;
  EXPECT_EQ(voice->AttachSound(sound, 0), 1u);
  heard.device = voice->buffer;
  // Only the attach is covered, as the log was emptied before it and is taken before Play. The
  // match is on the start of the entry, so an Unlock doesn't count as a copy.
  for (const std::string& call : headless::TakeCallLog())
    if (call.rfind("Lock ", 0) == 0) heard.copied = true;
  EXPECT_EQ(voice->Play(0), 1u);
  headless::AdvanceMilliseconds(50);
  heard.mix = headless::TakeMix();
  voice->Stop();
  voice->Release();
  return heard;
}

// A cached buffer remembers the samples it holds: the same sound takes it without a copy and
// plays what a fresh buffer plays; another sound of that size, or the sound loaded again, is
// copied in.
TEST_F(SoundBufferTest, ACachedBufferHoldingTheSoundIsNotCopiedIntoAgain) {
  CSound* mono = Sound("mono.wav");
  CSound* higher = Sound("higher.wav");
  // Reuse goes by size, so with unequal sizes the second case would get a new buffer and test
  // nothing.
  ASSERT_EQ(mono->GetDataSize(), higher->GetDataSize());
  const std::vector<i16> monoMix = PlayOnce(mono).mix;
  EmptyFreeBufferCache();
  const std::vector<i16> higherMix = PlayOnce(higher).mix;
  EmptyFreeBufferCache();
  // The mixes from fresh buffers are the references; if they were equal, stale samples left in a
  // reused buffer would go unnoticed.
  ASSERT_NE(monoMix, higherMix);
  struct Case {
    const char* name;
    CSound* second;
    bool reload;
    bool copied;
    const std::vector<i16>* mix;
  } cases[] = {
      {"the same sound", mono, false, false, &monoMix},
      {"another sound of the same size", higher, false, true, &higherMix},
      {"the same sound loaded again", mono, true, true, &monoMix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case leaves a buffer that may already hold mono, and the first play would then
    // take it without a copy.
    EmptyFreeBufferCache();
    const HeardVoice first = PlayOnce(mono);
    EXPECT_TRUE(first.copied) << "a new buffer is filled";
    if (c.reload) {
      // The reloaded samples are the same tone, so the mix can't tell the difference and only the
      // copied flag shows that the buffer was written again.
      ASSERT_EQ(c.second->Load(0, 0), 1);
    }
    const HeardVoice second = PlayOnce(c.second);
    EXPECT_EQ(second.device, first.device) << "from the cache";
    EXPECT_EQ(second.copied, c.copied);
    EXPECT_EQ(second.mix, *c.mix);
  }
  higher->Release();
  mono->Release();
}

// A lost buffer's memory is not trusted: the cached buffer is written again, which the lost
// buffer refuses, so the attach fails as it does for any lost buffer.
TEST_F(SoundBufferTest, ALostCachedBufferIsNotTakenAsHoldingItsSound) {
  CSound* mono = Sound("mono.wav");
  // Leaves one cached buffer holding mono, which the attach below would otherwise take without a
  // Lock.
  PlayOnce(mono);
  headless::Faults faults;
  faults.loseAfterCalls = 1;
  headless::SetFaults(faults);
  // Removes the Lock of the first play, so the one found below can only come from the failed
  // attach.
  headless::TakeCallLog();
  auto* voice = new CSoundBuffer;
  EXPECT_EQ(voice->AttachSound(mono, 0), 0u);
  EXPECT_TRUE(Logged(headless::TakeCallLog(), "Lock 0 4416 2"));
  voice->Release();
  headless::SetFaults({});
  mono->Release();
}

TEST_F(SoundBufferTest, NothingAttachesWhileTheEngineIsStopped) {
  CSound* sound = Sound("mono.wav");
  // The sound is still referenced here and outlives the engine, so it is released as usual at the
  // end.
  StopSound();
  auto* voice = new CSoundBuffer;
  EXPECT_EQ(voice->AttachSound(sound, 0), 0u);
  EXPECT_EQ(voice->buffer, nullptr);
  voice->Release();
  sound->Release();
}

}  // namespace
