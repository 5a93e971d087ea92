// The SDL2 back end heard through SDL's disk driver: the file it writes is the headless mix
// of the same calls, sample for sample once both are aligned at their first sound; two sound
// devices in one process (the game's and the voice layer's) are heard together in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio_device.h"
#include "platform/threads.h"
#include "support/headless_audio.h"
#include "data_writers/sound_file_bytes.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::audio;
using testing_support::MeasureChannel;

constexpr u32 kToneFrames = 4410;  // 100 ms

// The script: a 1 kHz tone panned left by 6 dB, played once. Answers the buffer, playing.
Buffer* PlayScript(testing_support::HeadlessAudio& audio) {
  Buffer* buffer = audio.MakeBuffer(testing_support::ToneSamples(44100, 1000, kToneFrames, 12000),
                                    44100, 1, testing_support::kTestVoiceFlags);
  EXPECT_EQ(buffer->SetVolume(-300), kOk);
  EXPECT_EQ(buffer->SetPan(-600), kOk);
  EXPECT_EQ(buffer->Play(0, 0, 0), kOk);
  return buffer;
}

std::vector<i16> ReadSamples(const std::string& path) {
  std::vector<i16> samples;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return samples;
  i16 value = 0;
  while (std::fread(&value, sizeof value, 1, file) == 1) samples.push_back(value);
  std::fclose(file);
  return samples;
}

size_t FirstSound(const std::vector<i16>& samples) {
  size_t at = 0;
  while (at < samples.size() && samples[at] == 0) ++at;
  return at & ~size_t(1);  // the frame's left sample
}

TEST(AudioSdl, DiskDriverWritesTheHeadlessMixOfTheSameCalls) {
  testing_support::TempFolder folder;
  const std::string path = folder.Host("mix.raw");
  std::vector<i16> heard;
  {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    testing_support::HeadlessAudio audio;  // only its buffer helper: the back end is SDL's
    setenv("ORVANTA_AUDIO", "sdl", 1);
    ASSERT_EQ(ChosenBackEnd(), BackEndKind::kSdl);
    Device* device = nullptr;
    ASSERT_EQ(CreateDevice(nullptr, &device), kOk) << "SDL2 audio with the disk driver must open";
    audio.device = device;
    Buffer* buffer = PlayScript(audio);
    u32 status = kStatusPlaying;
    for (int wait = 0; wait < 300 && (status & kStatusPlaying); ++wait) {
      platform::Sleep(5);
      buffer->GetStatus(&status);
    }
    EXPECT_EQ(status & kStatusPlaying, 0u) << "the tone never ended";
    buffer->Release();
    setenv("ORVANTA_AUDIO", "headless", 1);
  }  // the device closes here, flushing the file
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  heard = ReadSamples(path);

  testing_support::HeadlessAudio audio;
  audio.Open();
  Buffer* buffer = PlayScript(audio);
  platform::audio::headless::AdvanceMilliseconds(150);
  buffer->Release();
  const std::vector<i16> expected = platform::audio::headless::TakeMix();

  const size_t heardStart = FirstSound(heard);
  const size_t expectedStart = FirstSound(expected);
  ASSERT_LT(heardStart, heard.size()) << "the file is silent";
  const size_t compared = size_t(kToneFrames) * 2;
  ASSERT_GE(heard.size() - heardStart, compared);
  ASSERT_GE(expected.size() - expectedStart, compared);
  const std::vector<i16> heardTone(heard.begin() + std::ptrdiff_t(heardStart),
                                   heard.begin() + std::ptrdiff_t(heardStart + compared));
  i32 worst = 0;
  for (size_t i = 0; i < compared; ++i)
    worst = std::max(worst, std::abs(i32(heardTone[i]) - i32(expected[expectedStart + i])));
  EXPECT_LE(worst, 1);
  // Panned left: the right channel is 6 dB down.
  const double left = MeasureChannel(heardTone, 0).rms;
  const double right = MeasureChannel(heardTone, 1).rms;
  EXPECT_GT(left, 1000.0);
  EXPECT_NEAR(right / left, 0.501, 0.01);
}

// The amplitude of the hertz component in the left channel of frames [from, from + count).
double LeftAmplitude(const std::vector<i16>& mix, size_t from, size_t count, double hertz) {
  const double w = 2 * M_PI * hertz / 44100;
  double re = 0, im = 0;
  for (size_t n = 0; n < count; ++n) {
    re += mix[2 * (from + n)] * std::cos(w * double(n));
    im -= mix[2 * (from + n)] * std::sin(w * double(n));
  }
  return 2 * std::sqrt(re * re + im * im) / double(count);
}

TEST(AudioSdl, TwoDevicesInOneProcessAreMixedIntoTheOneOutput) {
  testing_support::TempFolder folder;
  const std::string path = folder.Host("mix.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  {
    testing_support::HeadlessAudio audio;  // only its buffer helper: the back end is SDL's
    setenv("ORVANTA_AUDIO", "sdl", 1);
    Device* devices[2] = {};
    Buffer* buffers[2] = {};
    // Whole periods in 100 ms, so that each loop is seamless.
    const u32 hertz[2] = {1000, 2500};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(CreateDevice(nullptr, &devices[i]), kOk) << "device " << i;
      audio.device = devices[i];
      buffers[i] = audio.MakeBuffer(testing_support::ToneSamples(44100, hertz[i], kToneFrames, 8000), 44100, 1,
                                    testing_support::kTestVoiceFlags);
    }
    audio.device = nullptr;
    for (Buffer* buffer : buffers) EXPECT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
    platform::Sleep(400);
    for (Buffer* buffer : buffers) buffer->Release();
    for (Device* device : devices) device->Release();
    setenv("ORVANTA_AUDIO", "headless", 1);
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  const std::vector<i16> heard = ReadSamples(path);

  // Each 10 ms of the file holds one writer's frames or both tones mixed: both at their full
  // level only when mixed.
  int both = 0;
  for (size_t at = 0; 2 * (at + 441) <= heard.size(); at += 441)
    if (LeftAmplitude(heard, at, 441, 1000) > 6400 && LeftAmplitude(heard, at, 441, 2500) > 6400) ++both;
  EXPECT_GE(both, 20) << "of " << heard.size() / 882 << " parts of 10 ms";
}

}  // namespace
