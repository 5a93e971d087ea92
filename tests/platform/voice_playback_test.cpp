// The voice playback's streaming buffer against an output whose clock runs faster or slower
// than the voice thread's: every frame of talk is heard once, in order, and the delay stays near
// the lead, the difference made up in the pauses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio_headless.h"
#include "platform/voice_codec.h"
#include "platform/voice_playback.h"
#include "support/headless_audio.h"

namespace {

using namespace platform::voice;

// Frame n of talk holds the level 50 + 30 n throughout, which the mixer's interpolation between
// equal samples keeps exactly, in runs of equal output samples that no slope between two
// levels makes; a pause holds 0.
constexpr u32 kTalkFrames = 10 * 100;
i16 LevelOf(u32 n) { return i16(50 + 30 * n); }
static_assert(50 + 30 * (kTalkFrames - 1) <= 32767);

struct Heard {
  std::vector<u32> frames;  // the talk frames in the order heard, each once per stretch
  u32 worstDelayMs = 0;     // from a spurt's first write to its first sample heard
};

// Spurts of 2 s of talk and 1 s of pause for 30 s; per frame of 20 ms written, the output plays
// outputFrames of its 44,100 a second.
Heard PlaySpurts(u32 outputFrames) {
  testing_support::HeadlessAudio audio;
  std::unique_ptr<PlaybackSink> playback = OpenStreamingPlayback();
  EXPECT_NE(playback, nullptr);
  Heard heard;
  if (!playback) return heard;
  std::vector<i16> mix;
  std::vector<size_t> spurtWrittenAt;  // output frames mixed when each spurt began
  size_t mixedFrames = 0;
  u32 talk = 0;
  for (u32 n = 0; n < 1500; ++n) {
    const bool talking = n % 150 < 100;
    if (talking && n % 150 == 0) spurtWrittenAt.push_back(mixedFrames);
    i16 frame[kFrameSamples];
    std::fill_n(frame, kFrameSamples, talking ? LevelOf(talk++) : i16(0));
    playback->Write(frame);
    platform::audio::headless::AdvanceFrames(outputFrames);
    const std::vector<i16> part = platform::audio::headless::TakeMix();
    mix.insert(mix.end(), part.begin(), part.end());
    mixedFrames = mix.size() / 2;
  }
  size_t spurt = 0;
  i32 last = -1;
  bool inPause = true;
  for (size_t i = 0; i < mix.size(); i += 2) {
    const i32 v = mix[i];
    if (v == 0) {
      inPause = true;
      last = -1;
      continue;
    }
    if (i < 2 || mix[i - 2] != v || (v - 50) % 30 != 0) continue;  // between two levels
    const i32 n = (v - 50) / 30;
    if (inPause && spurt < spurtWrittenAt.size()) {
      heard.worstDelayMs = std::max(heard.worstDelayMs, u32((i / 2 - spurtWrittenAt[spurt]) * 1000 / 44100));
      ++spurt;
    }
    inPause = false;
    if (n != last) heard.frames.push_back(u32(n));
    last = n;
  }
  return heard;
}

TEST(VoicePlayback, TalkIsHeardWholeAndTheDelayKeptWhateverTheOutputClock) {
  std::vector<u32> all(kTalkFrames);
  for (u32 n = 0; n < kTalkFrames; ++n) all[n] = n;
  // 882 frames are 20 ms; outputs 2% slow and fast drift 40 ms in a spurt of 2 s, within the
  // lead of 60 ms.
  for (u32 outputFrames : {882u, 864u, 900u}) {
    SCOPED_TRACE(testing::Message() << outputFrames << " output frames per 20 ms written");
    const Heard heard = PlaySpurts(outputFrames);
    ASSERT_EQ(heard.frames.size(), kTalkFrames);
    EXPECT_EQ(heard.frames, std::vector<u32>(all.begin(), all.begin() + std::ptrdiff_t(heard.frames.size())));
    EXPECT_LE(heard.worstDelayMs, kPlaybackLeadMs + 40);
  }
}

}  // namespace
