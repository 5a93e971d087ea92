// The music: 60 s of 44.1 kHz stereo at 192 kbit/s decoded by our Layer II decoder (the goal:
// 400 times real time, 65 us a frame) beside libmpg123 decoding the same stream in the same
// run; and 10,000 stream passes on the headless ring, 5 ms of output apart (the goals: the
// worst 80 us, the 99th percentile 20 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "support/layer2_signal.h"
#include "audio/mpeg_audio_stream.h"
#include "audio/music_memory_stream.h"
#include "audio/music_stream.h"
#include "audio/sound_engine.h"
#include "layer2_encoder/layer2_encoder.h"
#include "platform/audio_headless.h"
#include "support/reference_audio/mpg123_decoder.h"

namespace {

constexpr u32 kRate = 44100;
constexpr u32 kSeconds = 60;

const std::vector<u8>& MinuteOfMusic() {
  static const std::vector<u8> bytes = layer2_encoder::Encode(
      layer2_test::SweepSignal(kRate, kRate * kSeconds, 2), {.rate = kRate, .kbps = 192});
  return bytes;
}

double Seconds(std::chrono::steady_clock::duration took) {
  return std::chrono::duration<double>(took).count();
}

// Every block's pairs copied out, as the ring takes them.
u32 DecodeOurs(const std::vector<u8>& bytes, std::vector<i16>& out) {
  out.clear();
  CMpegAudioStream* stream = CMpegAudioStream::CreateFromStream(
      std::make_unique<CMusicMemoryStream>(bytes.data(), u32(bytes.size())));
  u32 frames = 0;
  if (stream->Load(1, 0)) {
    u32 start = 0;
    do {
      const u32 pairs = stream->GetSampleCount();
      if (pairs) {
        const auto* samples = reinterpret_cast<const i16*>(stream->GetSamples(0));
        out.insert(out.end(), samples, samples + 2 * pairs);
      }
      ++frames;
    } while (stream->NextBlock(start));
  }
  stream->Release();
  return frames;
}

void BM_DecodeAMinuteOfMusic(benchmark::State& state) {
  const std::vector<u8>& bytes = MinuteOfMusic();
  std::vector<i16> out;
  out.reserve(size_t(kRate) * kSeconds * 2 + 4096);
  u32 frames = 0;
  double ours = 0.0, reference = 0.0;
  u64 runs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    frames = DecodeOurs(bytes, out);
    ours += Seconds(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(out.data());
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    const std::vector<i16> theirs = reference_audio::DecodeWithMpg123(bytes);
    reference += Seconds(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(theirs.data());
    state.ResumeTiming();
    ++runs;
  }
  ours /= double(runs);
  reference /= double(runs);
  state.counters["frames"] = frames;
  state.counters["us_per_frame"] = ours * 1e6 / frames;
  state.counters["goal_us_per_frame"] = 65;
  state.counters["times_real_time"] = kSeconds / ours;
  state.counters["mpg123_us_per_frame"] = reference * 1e6 / frames;
  state.counters["ours_per_mpg123"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_DecodeAMinuteOfMusic)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StreamPassesOnTheHeadlessRing(benchmark::State& state) {
  setenv("ORVANTA_AUDIO", "headless", 1);
  platform::audio::headless::Reset();
  platform::audio::headless::UseVirtualClock();
  RunSoundPassesByHand(true);
  if (!ProbeSoundDevice(0, 2, kRate) || !StartSound(kRate, 1)) {
    state.SkipWithError("no headless sound engine");
    return;
  }
  SetStreamEnabled(1);
  std::vector<double> passes;
  for (auto _ : state) {
    // A track held in memory, handed to the stream as a request does.
    TakeSoundLock();
    MusicStream().pendingMemory =
        std::make_unique<CMusicMemoryStream>(MinuteOfMusic().data(), u32(MinuteOfMusic().size()));
    MusicStream().startPending = 1;
    ReleaseSoundLock();
    passes.clear();
    for (u32 n = 0; n < 10000; ++n) {
      platform::audio::headless::AdvanceFrames(kRate / 200);
      platform::audio::headless::TakeMix();
      const auto start = std::chrono::steady_clock::now();
      RunSoundThreadPass();
      passes.push_back(Seconds(std::chrono::steady_clock::now() - start) * 1e6);
    }
    StopMusicStream();
  }
  // The first pass starts the track: it opens the stream, decodes its first frame and clears
  // the whole ring.
  state.counters["start_pass_us"] = passes.front();
  std::sort(passes.begin() + 1, passes.end());
  state.counters["worst_playing_us"] = passes.back();
  state.counters["worst_us"] = std::max(passes.front(), passes.back());
  state.counters["goal_worst_us"] = 80;
  state.counters["p99_us"] = passes[passes.size() * 99 / 100];
  state.counters["goal_p99_us"] = 20;
  state.counters["median_us"] = passes[passes.size() / 2];
  ShutdownSoundSystem();
  RunSoundPassesByHand(false);
  platform::audio::headless::Reset();
}
BENCHMARK(BM_StreamPassesOnTheHeadlessRing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
