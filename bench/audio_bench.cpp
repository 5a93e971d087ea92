// The software mixer: 32 voices mixed for 10 ms of output (the goal: 0.3 ms), beside a plain
// mix doing the same work (the same 32 looping mono voices resampled by linear interpolation,
// scaled by a gain a side, summed and rounded into 16-bit stereo), and beside the floor, a
// plain copy of the bytes those voices read and the mix writes, timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio_mixer.h"
#include "data_writers/sound_file_bytes.h"

namespace {

using namespace platform::audio;

constexpr u32 kVoices = 32;
constexpr u32 kFrames = kMixRate / 100;  // 10 ms
constexpr u32 kSourceRate = 22050;

// The reference: the mixer's work written the plainest way, one loop a voice.
struct PlainVoice {
  std::vector<i16> samples;
  double frame = 0.0;
  double step = 0.0;
  float left = 0.0f;
  float right = 0.0f;
};

void PlainMix(std::vector<PlainVoice>& voices, std::vector<float>& sum, i16* out) {
  std::fill(sum.begin(), sum.end(), 0.0f);
  for (PlainVoice& voice : voices) {
    const u32 count = u32(voice.samples.size());
    for (u32 n = 0; n < kFrames; ++n) {
      if (voice.frame >= double(count)) voice.frame -= double(count);
      const u32 at = u32(voice.frame);
      const u32 next = at + 1 < count ? at + 1 : 0;
      const float fraction = float(voice.frame - double(at));
      const float sample = (float(voice.samples[at]) * (1.0f - fraction) +
                            float(voice.samples[next]) * fraction) / 32768.0f;
      sum[2 * n] += sample * voice.left;
      sum[2 * n + 1] += sample * voice.right;
      voice.frame += voice.step;
    }
  }
  for (size_t i = 0; i < sum.size(); ++i)
    out[i] = i16(std::clamp(std::nearbyint(sum[i] * 32768.0f), -32768.0f, 32767.0f));
}

double Milliseconds(std::chrono::steady_clock::duration took) {
  return std::chrono::duration<double, std::milli>(took).count();
}

void BM_Mix32VoicesFor10Ms(benchmark::State& state) {
  Mixer mixer;
  const std::vector<u8> tone = testing_support::ToneSamples(kSourceRate, 440, kSourceRate, 4000);
  WaveFormat format{kFormatPcm, 1, kSourceRate, kSourceRate * 2, 2, 16};
  for (u32 v = 0; v < kVoices; ++v) {
    BufferDesc desc;
    desc.flags = kBufferCtrlPan | kBufferCtrlVolume | kBufferCtrlFrequency;
    desc.bufferBytes = u32(tone.size());
    desc.format = &format;
    const VoiceId id = mixer.AddVoice(desc);
    mixer.Write(id, 0, tone.data(), u32(tone.size()));
    mixer.SetPan(id, i32(v * 600) - 9000);
    mixer.SetVolume(id, -i32(v * 50));
    mixer.Play(id, true);
  }
  std::vector<i16> out(size_t(kFrames) * kMixChannels);
  u64 passes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mixer.Mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    ++passes;
  }
  const double mixMs = Milliseconds(std::chrono::steady_clock::now() - start) / double(passes);
  // The same bytes copied: what each voice reads for 10 ms and what the mix writes.
  const size_t readBytes = size_t(kVoices) * (kSourceRate / 100) * 2;
  std::vector<u8> from(readBytes + out.size() * 2, 1), to(from.size());
  const auto copyStart = std::chrono::steady_clock::now();
  for (u64 pass = 0; pass < passes; ++pass) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  const double copyMs = Milliseconds(std::chrono::steady_clock::now() - copyStart) / double(passes);
  std::vector<PlainVoice> plain(kVoices);
  for (u32 v = 0; v < kVoices; ++v) {
    plain[v].samples.resize(tone.size() / 2);
    std::memcpy(plain[v].samples.data(), tone.data(), plain[v].samples.size() * 2);
    plain[v].step = double(kSourceRate) / double(kMixRate);
    plain[v].left = 1.0f / float(v + 1);
    plain[v].right = 1.0f - plain[v].left / 2;
  }
  std::vector<float> sum(out.size());
  const auto plainStart = std::chrono::steady_clock::now();
  for (u64 pass = 0; pass < passes; ++pass) {
    PlainMix(plain, sum, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  const double plainMs = Milliseconds(std::chrono::steady_clock::now() - plainStart) / double(passes);
  state.counters["mix_ms"] = mixMs;
  state.counters["goal_ms"] = 0.3;
  state.counters["copy_ms"] = copyMs;
  state.counters["mix_per_copy"] = copyMs > 0 ? mixMs / copyMs : 0;
  state.counters["plain_mix_ms"] = plainMs;
  state.counters["ratio"] = plainMs > 0 ? mixMs / plainMs : 0;
}
BENCHMARK(BM_Mix32VoicesFor10Ms)->Unit(benchmark::kMicrosecond);

}  // namespace
