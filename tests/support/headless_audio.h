// A headless sound device on the virtual clock for tests, and the measures they take of its
// mix: each channel's peak and RMS, and the tone's frequency from its zero crossings.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_headless.h"

namespace testing_support {

// A voice with pan, volume and frequency control.
inline constexpr u32 kTestVoiceFlags = platform::audio::kBufferCtrlPan |
                                       platform::audio::kBufferCtrlVolume |
                                       platform::audio::kBufferCtrlFrequency;

class HeadlessAudio {
 public:
  HeadlessAudio() {
    setenv("ORVANTA_AUDIO", "headless", 1);
    platform::audio::headless::Reset();
    platform::audio::headless::UseVirtualClock();
  }
  ~HeadlessAudio() {
    if (device) device->Release();
    platform::audio::headless::Reset();
  }
  HeadlessAudio(const HeadlessAudio&) = delete;
  HeadlessAudio& operator=(const HeadlessAudio&) = delete;

  platform::audio::Device* Open() {
    EXPECT_EQ(platform::audio::CreateDevice(nullptr, &device), platform::audio::kOk);
    return device;
  }
  // A secondary buffer holding the bytes, made with the flags.
  platform::audio::Buffer* MakeBuffer(const std::vector<u8>& bytes, u32 rate, u16 channels,
                                      u32 flags) {
    platform::audio::WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = 16;
    format.blockAlign = u16(channels * 2);
    format.avgBytesPerSec = rate * format.blockAlign;
    platform::audio::BufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = u32(bytes.size());
    desc.format = &format;
    platform::audio::Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), platform::audio::kOk);
    if (!buffer) return nullptr;
    void* first = nullptr;
    u32 firstBytes = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr,
                           platform::audio::kLockEntireBuffer),
              platform::audio::kOk);
    std::copy(bytes.begin(), bytes.end(), static_cast<u8*>(first));
    EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), platform::audio::kOk);
    return buffer;
  }

  platform::audio::Device* device = nullptr;
};

struct ChannelMeasure {
  double rms = 0.0;
  i32 peak = 0;
  double hertz = 0.0;
};

// Channel 0 left, 1 right, of interleaved stereo at 44,100 Hz.
inline ChannelMeasure MeasureChannel(const std::vector<i16>& mix, int channel) {
  ChannelMeasure m;
  double sum = 0.0;
  u32 crossings = 0;
  const size_t frames = mix.size() / 2;
  for (size_t n = 0; n < frames; ++n) {
    const i16 v = mix[2 * n + size_t(channel)];
    sum += double(v) * double(v);
    m.peak = std::max<i32>(m.peak, std::abs(i32(v)));
    if (n > 0 && (mix[2 * (n - 1) + size_t(channel)] < 0) != (v < 0)) ++crossings;
  }
  if (frames) {
    m.rms = std::sqrt(sum / double(frames));
    m.hertz = double(crossings) / 2.0 / (double(frames) / 44100.0);
  }
  return m;
}

}  // namespace testing_support
