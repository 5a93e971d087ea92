// The real voice back end through SDL's disk driver: what the capture device reads from its
// file arrives as 20 ms frames of 8 kHz samples, and the audio setup check finds the devices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/threads.h"
#include "platform/voice.h"
#include "platform/voice_codec.h"
#include "platform/voice_devices.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::voice;

TEST(VoiceSdl, TheCaptureDeviceDeliversWhatItHearsInFramesOf20Ms) {
  testing_support::TempFolder folder;
  const std::string in = folder.Host("voice_in.raw");
  // One second of a 440 Hz tone, written as raw 16-bit samples, stands in for the microphone.
  std::vector<i16> tone(kVoiceSampleRate);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = i16(std::lround(6000 * std::sin(2 * M_PI * 440 * i / 8000.0)));
  FILE* file = std::fopen(in.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(tone.data(), sizeof(i16), tone.size(), file);
  std::fclose(file);
  // Set before the voice test and the devices are created, so that their start-up finds the disk
  // driver and its files.
  setenv("ORVANTA_AUDIO", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", folder.Host("voice_out.raw").c_str(), 1);
  {
    auto test = CreateVoiceTest();
    EXPECT_EQ(test->CheckAudioSetup(kDefaultVoicePlayback, kDefaultVoiceCapture, 0, kCheckQueryOnly), kVoiceOk);
    VoiceDevices devices = OpenVoiceDevices(nullptr);
    ASSERT_NE(devices.capture, nullptr);
    ASSERT_NE(devices.playback, nullptr);
    std::vector<i16> heard;
    i16 frame[kFrameSamples];
    // At most 200 sleeps of 10 ms, about 2 s, so a silent device fails the test instead of hanging
    // it. Ten frames are 200 ms of sound.
    for (int waited = 0; waited < 200 && heard.size() < 10 * kFrameSamples; ++waited) {
      // Takes every frame that is ready before sleeping again, since more than one may have come
      // in meanwhile.
      while (devices.capture->Read(frame)) {
        heard.insert(heard.end(), frame, frame + kFrameSamples);
        devices.playback->Write(frame);
      }
      platform::Sleep(10);
    }
    ASSERT_GE(heard.size(), 10 * kFrameSamples);
    // 1600 samples are ten frames of 160. They must equal the start of the file exactly, so
    // nothing may be resampled, scaled or dropped.
    EXPECT_EQ(std::vector<i16>(heard.begin(), heard.begin() + 1600), std::vector<i16>(tone.begin(), tone.begin() + 1600));
  }
  // The block above has ended, so the devices are out of scope before their settings go.
  unsetenv("SDL_DISKAUDIOFILEIN");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ORVANTA_AUDIO");
}

}  // namespace
