// The software mixer: 32 voices mixed for 10 ms of output (the goal: 0.3 ms), beside a plain
// copy of the bytes those voices read and the mix writes, timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/audio_mixer.h"
#include "data_writers/sound_file_bytes.h"

namespace {

using namespace platform::audio;

constexpr u32 kVoices = 32;
constexpr u32 kFrames = kMixRate / 100;  // 10 ms
constexpr u32 kSourceRate = 22050;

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
  state.counters["mix_ms"] = mixMs;
  state.counters["goal_ms"] = 0.3;
  state.counters["copy_ms"] = copyMs;
  state.counters["mix_per_copy"] = copyMs > 0 ? mixMs / copyMs : 0;
}
BENCHMARK(BM_Mix32VoicesFor10Ms)->Unit(benchmark::kMicrosecond);

}  // namespace
