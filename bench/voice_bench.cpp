// Net voice's coding: 60 s of speech (espeak-ng's, else a voiced synthetic vowel) encoded into
// GSM frames, read back as received frames, held in a talker's jitter buffer, decoded and mixed
// through the voice layer, beside libgsm's own encode and decode of the same samples in the same
// run. The goal: at most 0.5 ms per 20 ms frame.
#include <benchmark/benchmark.h>
#include <gsm.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "platform/voice_codec.h"
#include "platform/voice_frames.h"
#include "platform/voice_headless.h"
#include "platform/voice_talkers.h"

namespace {

using namespace platform::voice;

constexpr size_t kSeconds = 60;
constexpr size_t kSamples = kSeconds * kVoiceSampleRate;
// Whole frames only, as the division drops a remainder. At 8 kHz and 160 samples a frame this is
// 480,000 / 160 = 3,000 frames.
constexpr size_t kFrames = kSamples / kFrameSamples;

// Gives exactly kSamples samples whichever source is used, by repeating a short piece until the
// minute is full.
std::vector<i16> Speech() {
  std::vector<i16> spoken;
  // The process id in the name keeps two runs at the same time from writing to one file.
  const std::string wav = "/tmp/orvanta_voice_bench_" + std::to_string(getpid()) + ".wav";
  const std::string command = "espeak-ng -v en -w " + wav +
                              " 'Our forces hold the bridge. Send the tanks north and the artillery east.'"
                              " >/dev/null 2>&1";
  std::string why;
  if (std::system(command.c_str()) == 0) platform::voice::headless::ReadWavAt8k(wav, &spoken, &why);
  std::remove(wav.c_str());
  // An empty result is the only sign of failure looked at, whether the command or the reading
  // failed. The vowel then fills one second, so the modulo by spoken.size() below never divides by
  // zero.
  if (spoken.empty()) {
    // A vowel at 120 Hz with two formants, in syllables of a quarter second.
    for (size_t i = 0; i < kVoiceSampleRate; ++i) {
      const double t = double(i) / kVoiceSampleRate;
      // One half sine per quarter second: at t = 0.125 the argument is pi / 2 and the syllable is
      // at its loudest, at t = 0.25 it starts again from zero. The max cuts off a tiny negative
      // value from rounding.
      const double syllable = std::max(0.0, std::sin(M_PI * std::fmod(t * 4, 1.0)));
      const double voiced = std::sin(2 * M_PI * 700 * t) + 0.5 * std::sin(2 * M_PI * 1200 * t);
      // The factors reach at most 6000 * 1 * 1.5 * 1 = 9000, which fits an i16.
      spoken.push_back(i16(6000 * syllable * voiced * (0.6 + 0.4 * std::sin(2 * M_PI * 120 * t))));
    }
  }
  std::vector<i16> speech(kSamples);
  for (size_t i = 0; i < kSamples; ++i) speech[i] = spoken[i % spoken.size()];
  return speech;
}

double Milliseconds(std::chrono::steady_clock::duration took) {
  return std::chrono::duration<double, std::milli>(took).count();
}

// Every pass starts both sides with new coder states inside the clock, so no pass inherits history
// from the one before and both pay for their setup.
void BM_VoiceCodingOfSixtySecondsOfSpeech(benchmark::State& state) {
  const std::vector<i16> speech = Speech();
  std::vector<i16> out(kFrameSamples);
  double layerMs = 0, libgsmMs = 0;
  u64 passes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto encoder = MakeFrameCoder(CodecId::kGsm);
    TalkerMix mix(CodecId::kGsm);
    u8 coded[kGsmFrameBytes];
    for (size_t f = 0; f < kFrames; ++f) {
      encoder->Encode(speech.data() + f * kFrameSamples, coded);
      // The frame number is cut to 16 bits, which the 3,000 or so frames of a pass do not exceed.
      const std::vector<u8> bytes = WriteAudioFrame(CodecId::kGsm, u16(f), coded);
      VoiceFrame frame;
      // The written bytes are parsed again as received ones, and only a frame that passes the
      // check reaches the mix, always as talker 1. One Mix follows each frame, so every frame
      // taken is matched by one frame of output.
      if (ReadVoiceFrame(bytes.data(), u32(bytes.size()), &frame) == FrameCheck::kOk) mix.Take(1, frame);
      mix.Mix(out.data());
      benchmark::DoNotOptimize(out.data());
    }
    layerMs += Milliseconds(std::chrono::steady_clock::now() - start);

    start = std::chrono::steady_clock::now();
    // Encoder and decoder each carry history from frame to frame, so they need a state each.
    gsm enc = gsm_create(), dec = gsm_create();
    gsm_signal in[kFrameSamples], decoded[kFrameSamples];
    for (size_t f = 0; f < kFrames; ++f) {
      // gsm_encode takes a pointer to non-const samples, so the const speech is copied first,
      // within libgsm's time.
      std::copy_n(speech.data() + f * kFrameSamples, kFrameSamples, in);
      gsm_frame frameBytes;
      gsm_encode(enc, in, frameBytes);
      gsm_decode(dec, frameBytes, decoded);
      benchmark::DoNotOptimize(decoded);
    }
    gsm_destroy(enc);
    gsm_destroy(dec);
    libgsmMs += Milliseconds(std::chrono::steady_clock::now() - start);
    ++passes;
  }
  // With three iterations of 3,000 frames the divisor is 9,000.
  const double perFrame = layerMs / double(passes * kFrames);
  state.counters["layer_ms_per_frame"] = perFrame;
  state.counters["libgsm_ms_per_frame"] = libgsmMs / double(passes * kFrames);
  state.counters["ratio_to_libgsm"] = libgsmMs > 0 ? layerMs / libgsmMs : 0;
  // Printed beside the measured value for comparison; nothing here fails when it is exceeded.
  state.counters["goal_ms_per_frame"] = 0.5;
}
BENCHMARK(BM_VoiceCodingOfSixtySecondsOfSpeech)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
