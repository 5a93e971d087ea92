// The sound engine's thread beside the calls of the game's threads, and an output thread
// pulling the mix while buffers are made, filled, played and released.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/sound_buffer.h"
#include "audio/sound_engine.h"
#include "platform/audio_headless.h"
#include "support/headless_audio.h"
#include "data_writers/sound_file_bytes.h"

namespace {

namespace headless = platform::audio::headless;

TEST(SoundThread, PassesRunBesideTheCallersAndTheOutputPullsBesideBufferCalls) {
  testing_support::HeadlessAudio audio;
  ASSERT_EQ(StartSoundThread(0, 2, 44100, 0), 1u);
  std::atomic<bool> done{false};
  // The output's side: the mixer pulled from another thread, as SDL's callback does.
  std::thread output([&] {
    while (!done.load()) {
      headless::AdvanceFrames(512);
      headless::TakeMix();
    }
  });
  const std::vector<u8> tone = testing_support::ToneSamples(44100, 1000, 441, 8000);
  const u32 before = SoundThreadPassCount();
  for (int round = 0; round < 200; ++round) {
    RunSoundThreadPass();  // the stream calls of the game's threads take the same lock
    platform::audio::Buffer* buffer = nullptr;
    ASSERT_EQ(AcquireSoundBuffer(&buffer, u32(tone.size()), 44100, 16, 2, 0, 0), 1u);
    void* first = nullptr;
    u32 firstBytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, platform::audio::kLockEntireBuffer),
              platform::audio::kOk);
    std::copy(tone.begin(), tone.end(), static_cast<u8*>(first));
    buffer->Unlock(first, firstBytes, nullptr, 0);
    buffer->SetPan(round % 2 ? -2000 : 2000);
    buffer->Play(0, 0, round % 3 == 0 ? platform::audio::kPlayLooping : 0);
    u32 play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    buffer->Release();
  }
  // The thread's own passes: three beyond the 200 run here.
  while (SoundThreadPassCount() < before + 203) platform::Sleep(1);
  done.store(true);
  output.join();
  StopSound();
  EXPECT_FALSE(IsSoundThreadRunning());
}

}  // namespace
