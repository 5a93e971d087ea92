// The music stream on the headless ring with the passes run by hand: where the first block
// lands, fades, track ends, repeat, the enable latch, the ring's volume, a failed lock, the
// requests of other threads against the running sound thread, and what the mix plays.
#include "audio/music_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "support/layer2_signal.h"
#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_volumes.h"
#include "layer2_encoder/layer2_encoder.h"
#include "sound_files.h"
#include "support/reference_audio/mpg123_decoder.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

// Drives the real stream code over a headless device. A request only records what is wanted;
// RunSoundThreadPass then fades, stops, starts and refills, while AdvanceFrames moves the play
// cursor between passes. Tests must therefore alternate the two, and a change of track needs
// several passes. The fixture holds the sound thread back so that each step can be checked, and
// only the last test lets the thread run. The engine, the volumes and the track context are global
// and are reset after each test.
constexpr u32 kRate = 44100;
// Three seconds of sound: 529200 bytes at 4 bytes per stereo frame are 132300 frames.
constexpr u32 kRingBytes = kRate * 12;

// Gives a stereo stream of the stated number of frames. The signal is 600 samples short of that
// length, leaving room for the encoder to finish its last frame.
std::vector<u8> Track(u32 frames, double peak = 9000.0) {
  return layer2_encoder::Encode(layer2_test::SweepSignal(kRate, frames * 1152 - 600, 2, peak),
                                {.rate = kRate, .kbps = 192});
}

class MusicStreamTest : public SoundFilesTest {
 protected:
  MusicStreamTest() {
    // Comes before StartEngine so that no pass runs unasked. The destructor likewise shuts the
    // system down before lifting it.
    RunSoundPassesByHand(true);
    longTrack = Track(200);  // 5.2 s
    shortTrack = Track(12);  // 0.31 s
    Put("Music\\long.ksq", longTrack);
    Put("Music\\other.ksq", Track(200, 4000.0));
    Put("Music\\short.ksq", shortTrack);
    StartEngine(kRate);
    SetStreamEnabled(1);
    SetMusicRepeat(0);
  }
  ~MusicStreamTest() override {
    ShutdownSoundSystem();
    RunSoundPassesByHand(false);
    ResetSoundVolumes();
    soundTrackContext = 0;
  }
  // The ring's bytes as they stand.
  std::vector<u8> RingBytes() {
    platform::audio::Buffer* buffer = SoundEngine().streamRing->buffer;
    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0, secondBytes = 0;
    // Locking the whole ring from offset 0 yields one unbroken region. The bytes are copied before
    // the unlock, which must not be left out: while a lock is outstanding the stream cannot write.
    EXPECT_EQ(buffer->Lock(0, kRingBytes, &first, &firstBytes, &second, &secondBytes, 0), platform::audio::kOk);
    std::vector<u8> out(static_cast<u8*>(first), static_cast<u8*>(first) + firstBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return out;
  }
  // Passes, 10 ms of output before each, until the predicate holds; the passes taken.
  template <class Done>
  u32 PassUntil(Done done, u32 limit = 2000) {
    // The sound advances first, so each pass has 441 frames, 10 ms, to make up for. Zero means the
    // limit was reached; callers whose predicate is always false use that to run a fixed number of
    // passes.
    for (u32 n = 1; n <= limit; ++n) {
      headless::AdvanceFrames(441);
      RunSoundThreadPass();
      if (done()) return n;
    }
    return 0;
  }
  const char* TrackName() { return MusicStream().trackName.Text(); }

  std::vector<u8> longTrack;
  std::vector<u8> shortTrack;
};

TEST_F(MusicStreamTest, TheFirstBlockLandsAheadOfThePlayCursorAtFullCategoryVolume) {
  soundVolumes[kSoundTrack] = 180;
  // Empties the log of the calls made while starting, so the lock found below belongs to this
  // track.
  headless::TakeCallLog();
  ASSERT_EQ(PlayMusicStream("Music\\long.ksq", 0, 0, 0), 1u);
  RunSoundThreadPass();
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_EQ(MusicStream().trackVolume, 180);
  // The lead is 8820 bytes, 50 ms, and the block 17640 bytes, 100 ms. The next write position is
  // their sum, 26460.
  EXPECT_TRUE(Logged(headless::TakeCallLog(), "Lock 8820 17640 0"));
  const auto ring = RingBytes();
  const auto decoded = layer2_test::DecodeWithStream(longTrack).pairs;
  EXPECT_TRUE(std::all_of(ring.begin(), ring.begin() + kStreamLead, [](u8 b) { return b == 0; }));
  EXPECT_EQ(std::memcmp(ring.data() + kStreamLead, decoded.data(), kStreamRefill), 0);
  EXPECT_TRUE(std::all_of(ring.begin() + kStreamLead + kStreamRefill, ring.end(), [](u8 b) { return b == 0; }));
  EXPECT_EQ(MusicStream().writePosition, i32(kStreamLead + kStreamRefill));
}

TEST_F(MusicStreamTest, ARequestFadesTheTrackOutThenStartsTheNextAtItsCategoryVolume) {
  struct Case {
    const char* what;
    i32 inMemory;
    i32 movie;
    u32 fadePasses;
    i32 nextVolume;
  };
  // From volume 200 a file track takes 200 passes, one step each or 2 s in all; a request held in
  // memory takes 100 passes at two steps. The second case is also a movie track and so starts at
  // 120.
  const Case cases[] = {{"a file track", 0, 0, 200, 200}, {"a track held in memory", 1, 1, 100, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    soundVolumes[kSoundTrack] = 200;
    soundVolumes[kSoundTrackMovie] = 120;
    PlayMusicStream("Music\\long.ksq", 0, 0, 0);
    RunSoundThreadPass();
    ASSERT_EQ(MusicStream().trackVolume, 200);
    PlayMusicStream("Music\\other.ksq", c.inMemory, c.movie, 0);
    u32 lowered = 0;
    while (MusicStream().trackVolume > 0 && lowered < 1000) {
      headless::AdvanceFrames(441);
      RunSoundThreadPass();
      ++lowered;
    }
    EXPECT_EQ(lowered, c.fadePasses);
    EXPECT_TRUE(IsMusicPlaying()) << "silent, but stopped only by the next pass";
    // Going silent, stopping and starting the next track happen in separate passes, so each needs
    // its own call here.
    RunSoundThreadPass();
    EXPECT_FALSE(IsMusicPlaying());
    RunSoundThreadPass();
    EXPECT_TRUE(IsMusicPlaying());
    EXPECT_FALSE(IsMusicFading());
    EXPECT_EQ(MusicStream().trackVolume, c.nextVolume);
    EXPECT_STREQ(TrackName(), c.inMemory ? "" : "Music\\other.ksq");
    StopMusicStream();
    // The movie request has taken the context, which must be handed back to the game before
    // anything else is played.
    soundTrackContext = kTrackGame;
  }
}

TEST_F(MusicStreamTest, AtATracksEndRepeatRestartsAFileButNotATrackHeldInMemory) {
  struct Case {
    const char* what;
    i32 inMemory;
    u32 repeat;
    bool again;
  };
  const Case cases[] = {{"file, no repeat", 0, 0, false}, {"file, repeat", 0, 1, true},
                        {"memory, repeat", 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMusicRepeat(c.repeat);
    PlayMusicStream("Music\\short.ksq", c.inMemory, c.inMemory, 0);
    RunSoundThreadPass();
    ASSERT_TRUE(IsMusicPlaying());
    // The track runs out by itself here; no fade or stop has been requested.
    ASSERT_NE(PassUntil([] { return !IsMusicPlaying(); }), 0u);
    RunSoundThreadPass();
    EXPECT_EQ(IsMusicPlaying() != 0, c.again);
    if (c.again) {
      EXPECT_EQ(MusicStream().writePosition, i32(kStreamLead + kStreamRefill)) << "from its start";
    }
    SetMusicRepeat(0);
    // Makes the stop below also forget the track, so the repeated file cannot start again in the
    // next case.
    ReleaseMusicStreamOnStop();
    StopMusicStream();
  }
}

TEST_F(MusicStreamTest, FadeOutRestartsTheSameTrackUnlessItIsReleasedOnStop) {
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release ? "released on stop" : "kept");
    PlayMusicStream("Music\\long.ksq", 0, 0, 0);
    RunSoundThreadPass();
    if (release) ReleaseMusicStreamOnStop();
    FadeOutMusic();
    ASSERT_NE(PassUntil([] { return !IsMusicPlaying(); }), 0u);
    // The stop and the restart are separate passes. Without a release the stream still holds the
    // track's name and starts it over.
    RunSoundThreadPass();
    EXPECT_EQ(IsMusicPlaying() != 0, !release);
    EXPECT_STREQ(TrackName(), release ? "" : "Music\\long.ksq");
    EXPECT_EQ(SoundEngine().streamRing->sound != nullptr, !release);
    StopMusicStream();
  }
}

TEST_F(MusicStreamTest, DisabledGameMusicPlaysOnButNoGameTrackStartsAfterItsStop) {
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  RunSoundThreadPass();
  SetStreamEnabled(0);
  // The predicate never holds, so this is simply 20 passes, or 200 ms of sound.
  PassUntil([] { return false; }, 20);
  EXPECT_TRUE(IsMusicPlaying());
  PlayMusicStream("Music\\other.ksq", 0, 0, 0);
  // The request still fades out and stops the old track, though the new one will not be allowed to
  // start.
  ASSERT_NE(PassUntil([] { return !IsMusicPlaying(); }), 0u);
  PassUntil([] { return false; }, 5);
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_STREQ(TrackName(), "") << "every pass forgets the game's requests";
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  PassUntil([] { return false; }, 5);
  EXPECT_FALSE(IsMusicPlaying());
  // A front-end request lifts the latch; so does enabling again.
  PlayMusicStream("Music\\long.ksq", 0, 0, 1);
  RunSoundThreadPass();
  EXPECT_TRUE(IsMusicPlaying());
  StopMusicStream();
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  // Disabled after the request but before any pass, so the start is still pending and must be
  // discarded.
  SetStreamEnabled(0);
  StopMusicStream();
  RunSoundThreadPass();
  EXPECT_FALSE(IsMusicPlaying());
  SetStreamEnabled(1);
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  RunSoundThreadPass();
  EXPECT_TRUE(IsMusicPlaying());
  // Outside a game every sound update enables the stream again.
  SetStreamEnabled(0);
  UpdateSounds();
  EXPECT_EQ(MusicStream().enabled.load(), 1u);
}

TEST_F(MusicStreamTest, GameMusicIsScaledByTheGeneralVolume) {
  soundVolumes[kSoundTrack] = 200;
  soundVolumes[kSoundGeneral] = 128;
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  RunSoundThreadPass();
  EXPECT_EQ(SoundEngine().streamRing->volume, -1500) << "index (128 x 200) >> 8 = 100";
  i32 volume = 0;
  // Reads the volume back from the device's buffer as well, since the ring's own field could be
  // right without having been applied.
  SoundEngine().streamRing->buffer->GetVolume(&volume);
  EXPECT_EQ(volume, -1500);
  // The front end's track takes its own volume whole.
  soundVolumes[kSoundTrackInterface] = 150;
  StopMusicStream();
  PlayMusicStream("Music\\long.ksq", 0, 0, 1);
  RunSoundThreadPass();
  EXPECT_EQ(SoundEngine().streamRing->volume, VolumeOfIndex(150));
  // A fade under way goes on from the new volume.
  FadeOutMusic();
  RunSoundThreadPass();
  // Sets both the track's volume and the fade's running value. If only the first changed, the next
  // pass would jump back to the old fade level.
  SetSoundVolume(kSoundTrackInterface, 60);
  EXPECT_EQ(MusicStream().trackVolume, 60);
  EXPECT_EQ(MusicStream().fadeVolume, 60.0f);
  SetSoundVolume(kSoundTrack, 10);  // not the playing track's category
  EXPECT_EQ(MusicStream().trackVolume, 60);
  // The predicate is true at once, so exactly one pass runs and lowers the volume by one, from 60
  // to 59.
  PassUntil([] { return true; });
  EXPECT_EQ(MusicStream().trackVolume, 59);
  EXPECT_EQ(SoundEngine().streamRing->volume, VolumeOfIndex(59));
}

TEST_F(MusicStreamTest, AFailedLockWritesNothingAndTheNextPassTries) {
  PlayMusicStream("Music\\long.ksq", 0, 0, 0);
  RunSoundThreadPass();
  const i32 written = MusicStream().writePosition;
  headless::AdvanceFrames(4410);
  platform::audio::Buffer* buffer = SoundEngine().streamRing->buffer;
  void* first = nullptr;
  u32 firstBytes = 0;
  // The test holds a lock of its own on the buffer, which makes the stream's lock in the next pass
  // fail.
  ASSERT_EQ(buffer->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, 0), platform::audio::kOk);
  RunSoundThreadPass();
  EXPECT_EQ(MusicStream().writePosition, written);
  buffer->Unlock(first, firstBytes, nullptr, 0);
  RunSoundThreadPass();
  // The failed pass lost nothing: 4410 frames x 4 bytes = 17640 bytes are still due and are
  // written in one go.
  EXPECT_EQ(MusicStream().writePosition, i32(written + 4410 * 4));
}

TEST_F(MusicStreamTest, ATrackThatIsNoStreamIsDroppedAndTheRingPlaysSilence) {
  Put("Music\\broken.ksq", std::vector<u8>(3000, 0x42));
  // The file is added after the fixture's setup, so the archive is mounted again.
  Mount();
  ::testing::internal::CaptureStderr();
  PlayMusicStream("Music\\broken.ksq", 0, 0, 0);
  RunSoundThreadPass();
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_STREQ(TrackName(), "");
  // No start may stay pending, or each later pass would try the broken file again.
  EXPECT_EQ(MusicStream().startPending, 0u);
  // A file that is missing when read into memory requests nothing, but takes the context.
  EXPECT_EQ(PlayMusicStream("Music\\missing.ksq", 1, 1, 0), 1u);
  EXPECT_EQ(soundTrackContext.load(), kTrackMovie);
  RunSoundThreadPass();
  EXPECT_FALSE(IsMusicPlaying());
}

// At either output rate the ring plays the 44,100 Hz track at its own rate: the default 22,050 Hz
// output must neither halve its speed nor drop its pitch by an octave.
TEST_F(MusicStreamTest, AloneTheTrackIsHeardAsLibmpg123DecodesItAtEitherOutputRate) {
  const auto reference = reference_audio::DecodeWithMpg123(longTrack);
  for (const u32 outputRate : {44100u, 22050u}) {
    SCOPED_TRACE(outputRate);
    ShutdownSoundSystem();
    StartEngine(outputRate);
    SetStreamEnabled(1);
    // Full volume leaves the samples unscaled, so the mix can be compared with the decoder's
    // output directly.
    soundVolumes[kSoundTrackInterface] = 255;
    PlayMusicStream("Music\\long.ksq", 0, 0, 1);
    // Discards what was mixed earlier, so index 0 of the collected mix is the moment the track
    // starts.
    headless::TakeMix();
    RunSoundThreadPass();
    std::vector<i16> mix;
    for (u32 n = 0; n < 100; ++n) {
      // 100 rounds of 441 frames. The pass comes after each advance and refills what was just
      // played, so the ring never runs dry.
      headless::AdvanceFrames(441);
      const auto part = headless::TakeMix();
      mix.insert(mix.end(), part.begin(), part.end());
      RunSoundThreadPass();
    }
    // The lead is in bytes and a sample takes two, so 8820 bytes are 4410 samples, left and right
    // counted separately.
    const size_t lead = kStreamLead / 2;  // samples of silence before the track
    ASSERT_GT(mix.size(), lead + 2 * 40000);
    for (size_t i = 0; i < lead; ++i) ASSERT_EQ(mix[i], 0) << i;
    i32 largest = 0;
    for (size_t i = lead; i < mix.size(); ++i)
      largest = std::max(largest, std::abs(i32(mix[i]) - i32(reference[i - lead])));
    EXPECT_LE(largest, 2);
    StopMusicStream();
  }
}

// Two threads issue 10000 requests each while the real sound thread works on the same stream. What
// counts is that the stream still obeys afterwards and that each lock taken was released once.
TEST(MusicStreamLock, RequestsFromOtherThreadsMeetTheSoundThreadCleanly) {
  testing_support::HeadlessAudio audio;
  fixture::MeshArchive files;
  const auto track = Track(40);
  files.Put("Wave44KH\\Default\\Default.wav", AsText(ToneWave(44100, 100)));
  files.Put("Music\\a.ksq", AsText(track));
  files.Put("Music\\b.ksq", AsText(track));
  files.Mount();
  SoundEngine().outputRate = kRate;
  ASSERT_EQ(ProbeSoundDevice(0, 2, kRate), 1u);
  ASSERT_EQ(StartSound(kRate, 1), 1u);
  ASSERT_TRUE(IsSoundThreadRunning());
  SetStreamEnabled(1);
  constexpr u32 kRequests = 10000;
  auto requests = [](const char* name) {
    for (u32 n = 0; n < kRequests; ++n) {
      switch (n % 4) {
        case 0: PlayMusicStream(name, 0, 0, 1); break;
        case 1: FadeOutMusic(); break;
        case 2: StopMusicStream(); break;
        default: SetMusicRepeat(n & 1); break;
      }
    }
  };
  std::thread first(requests, "Music\\a.ksq");
  std::thread second(requests, "Music\\b.ksq");
  first.join();
  second.join();
  // The threads may have ended in any state, so the stream is stopped before one known request is
  // made.
  StopMusicStream();
  PlayMusicStream("Music\\b.ksq", 0, 0, 1);
  // The wait is measured in sound passes, not in time. Subtracting unsigned counts stays right
  // even if the counter wraps.
  const u32 start = SoundThreadPassCount();
  while (!IsMusicPlaying() && SoundThreadPassCount() - start < 400) platform::Sleep(5);
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_STREQ(MusicStream().trackName.Text(), "Music\\b.ksq");
  // Nothing released the lock it did not hold: its count never passed one.
  const u32 refused = RefusedSoundLockReleases();
  // A matching take and release must not raise the count of refused releases.
  ASSERT_TRUE(TakeSoundLock());
  ReleaseSoundLock();
  EXPECT_EQ(RefusedSoundLockReleases(), refused);
  EXPECT_EQ(refused, 0u);
  ReleaseSoundLock();  // one too many, by hand: the count would pass one, and is refused
  EXPECT_EQ(RefusedSoundLockReleases(), 1u);
  ShutdownSoundSystem();
  SoundEngine().outputRate = 0;
  ResetSoundVolumes();
  soundTrackContext = 0;
}

}  // namespace
