// The device layer's buffers on the headless back end: two-region locks, the play and write
// cursors on the virtual clock, lost buffers and their restore, the faults it plays, and the mix
// file it writes on the platform's clock.
#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/headless_audio.h"
#include "data_writers/sound_file_bytes.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::audio;
using testing_support::HeadlessAudio;
using testing_support::ToneSamples;

TEST(AudioDevice, LocksHandOutTwoRegionsThatReachTheMixOnUnlock) {
  HeadlessAudio audio;
  audio.Open();
  // One second of silence at 44,100 Hz mono: 88,200 bytes.
  Buffer* buffer = audio.MakeBuffer(std::vector<u8>(88200, 0), 44100, 1, testing_support::kTestVoiceFlags);
  void* first = nullptr;
  void* second = nullptr;
  u32 firstBytes = 0;
  u32 secondBytes = 0;
  ASSERT_EQ(buffer->Lock(88000, 400, &first, &firstBytes, &second, &secondBytes, 0), kOk);
  EXPECT_EQ(firstBytes, 200u);
  EXPECT_EQ(secondBytes, 200u);
  ASSERT_NE(second, nullptr);
  // A second lock while one is open, and an unlock of foreign memory, are refused.
  void* other = nullptr;
  u32 otherBytes = 0;
  EXPECT_EQ(buffer->Lock(0, 4, &other, &otherBytes, nullptr, nullptr, 0), kInvalidArgument);
  u8 foreign[4] = {};
  EXPECT_EQ(buffer->Unlock(foreign, 4, nullptr, 0), kInvalidArgument);
  // The wrapped region is the start of the buffer: a full-scale first sample is heard first.
  static_cast<u8*>(second)[0] = 0xFF;
  static_cast<u8*>(second)[1] = 0x7F;
  ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), kOk);
  ASSERT_EQ(buffer->Play(0, 0, 0), kOk);
  headless::AdvanceFrames(2);
  const std::vector<i16> mix = headless::TakeMix();
  ASSERT_EQ(mix.size(), 4u);
  EXPECT_GT(mix[0], 32000);
  EXPECT_EQ(mix[2], 0);
  // Past the end, or more than the buffer: refused.
  EXPECT_EQ(buffer->Lock(88200, 4, &first, &firstBytes, nullptr, nullptr, 0), kInvalidArgument);
  EXPECT_EQ(buffer->Lock(0, 88204, &first, &firstBytes, nullptr, nullptr, 0), kInvalidArgument);
  EXPECT_EQ(buffer->Lock(88000, 400, &first, &firstBytes, nullptr, nullptr, 0), kInvalidArgument);
  buffer->Release();
}

TEST(AudioDevice, CursorsFollowTheVirtualClockAndTheWriteCursorLeads10Ms) {
  HeadlessAudio audio;
  audio.Open();
  Buffer* buffer = audio.MakeBuffer(std::vector<u8>(88200, 0), 22050, 2, testing_support::kTestVoiceFlags);  // 1 s
  u32 play = 1;
  u32 write = 1;
  ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
  u32 status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), kOk);
  EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
  headless::AdvanceMilliseconds(250);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
  EXPECT_EQ(play, 22048u);  // 5,512.5 source frames of 4 bytes at half the output rate
  EXPECT_EQ(write, play + 880u);
  headless::AdvanceMilliseconds(800);  // wraps
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
  EXPECT_LT(play, 22048u);
  ASSERT_EQ(buffer->Stop(), kOk);
  ASSERT_EQ(buffer->GetStatus(&status), kOk);
  EXPECT_EQ(status, 0u);
  buffer->Release();
}

TEST(AudioDevice, LostBuffersRefuseUntilRestored) {
  HeadlessAudio audio;
  audio.Open();
  Buffer* buffer = audio.MakeBuffer(ToneSamples(44100, 1000, 4410, 8000), 44100, 1, testing_support::kTestVoiceFlags);
  headless::Faults faults;
  faults.loseAfterCalls = 2;
  headless::SetFaults(faults);
  EXPECT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
  void* first = nullptr;
  u32 firstBytes = 0;
  EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, kLockEntireBuffer), kBufferLost);
  u32 status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), kOk);
  EXPECT_EQ(status, kStatusBufferLost);  // and no longer playing
  EXPECT_EQ(buffer->Play(0, 0, 0), kBufferLost);
  ASSERT_EQ(buffer->Restore(), kOk);
  ASSERT_EQ(buffer->GetStatus(&status), kOk);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(buffer->Play(0, 0, 0), kOk);
  buffer->Release();
}

// Volume and pan are read back from the buffer, not the mixer: after voices before and
// between them went, each buffer still reports and plays what it was last given, and a
// refused value changes neither.
TEST(AudioDevice, ControlsReadBackWhatTheVoiceHearsAfterOtherVoicesGo) {
  HeadlessAudio audio;
  audio.Open();
  std::vector<Buffer*> buffers;
  for (int n = 0; n < 5; ++n)
    buffers.push_back(audio.MakeBuffer(ToneSamples(44100, 1000, 441, 8000), 44100, 1,
                                       testing_support::kTestVoiceFlags));
  buffers[0]->Release();
  buffers[2]->Release();
  Buffer* quiet = buffers[1];
  Buffer* loud = buffers[3];
  ASSERT_EQ(quiet->SetVolume(kVolumeMin), kOk);
  ASSERT_EQ(loud->SetPan(kPanRight), kOk);
  EXPECT_EQ(loud->SetVolume(1), kInvalidArgument);
  EXPECT_EQ(loud->SetPan(kPanRight + 1), kInvalidArgument);
  i32 volume = 1;
  i32 pan = 1;
  ASSERT_EQ(quiet->GetVolume(&volume), kOk);
  EXPECT_EQ(volume, kVolumeMin);
  ASSERT_EQ(loud->GetVolume(&volume), kOk);
  EXPECT_EQ(volume, 0);
  ASSERT_EQ(loud->GetPan(&pan), kOk);
  EXPECT_EQ(pan, kPanRight);
  // The silenced voice adds nothing; the loud one is heard on the right only.
  ASSERT_EQ(quiet->Play(0, 0, 0), kOk);
  headless::AdvanceFrames(200);
  for (i16 sample : headless::TakeMix()) ASSERT_EQ(sample, 0);
  ASSERT_EQ(loud->Play(0, 0, 0), kOk);
  headless::AdvanceFrames(200);
  const std::vector<i16> mix = headless::TakeMix();
  i32 left = 0;
  i32 right = 0;
  for (size_t i = 0; i + 1 < mix.size(); i += 2) {
    left = std::max(left, std::abs(i32(mix[i])));
    right = std::max(right, std::abs(i32(mix[i + 1])));
  }
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 1000);
  // Without a kept log the calls still work and nothing is logged.
  headless::TakeCallLog();
  headless::KeepCallLog(false);
  EXPECT_EQ(loud->SetVolume(-100), kOk);
  EXPECT_TRUE(headless::TakeCallLog().empty());
  headless::KeepCallLog(true);
  EXPECT_EQ(loud->SetVolume(-200), kOk);
  EXPECT_EQ(headless::TakeCallLog(), std::vector<std::string>{"SetVolume -200"});
  for (Buffer* buffer : {buffers[1], buffers[3], buffers[4]}) buffer->Release();
}

TEST(AudioDevice, FaultsAndBadDescriptionsAreRefusedAndNothingStaysAlive) {
  const i32 before = headless::LiveObjectCount();
  {
    HeadlessAudio audio;
    headless::Faults faults;
    faults.noDevice = true;
    headless::SetFaults(faults);
    Device* device = nullptr;
    EXPECT_EQ(CreateDevice(nullptr, &device), kNoDevice);
    EXPECT_EQ(device, nullptr);
    faults = {};
    faults.refuseBuffers = true;
    faults.emulatedDriver = true;
    headless::SetFaults(faults);
    audio.Open();
    DeviceCaps caps;
    EXPECT_EQ(audio.device->GetCaps(&caps), kInvalidArgument);  // no size given
    caps.size = kDeviceCapsSize;
    ASSERT_EQ(audio.device->GetCaps(&caps), kOk);
    EXPECT_TRUE(caps.flags & kCapsEmulatedDriver);
    WaveFormat format{kFormatPcm, 1, 22050, 44100, 2, 16};
    BufferDesc desc;
    desc.bufferBytes = 4410;
    desc.format = &format;
    Buffer* buffer = nullptr;
    EXPECT_EQ(audio.device->CreateSoundBuffer(desc, &buffer), kFailed);
    headless::SetFaults({});
    struct Case {
      const char* what;
      WaveFormat format;
      u32 bytes;
    } cases[] = {
        {"three channels", {kFormatPcm, 3, 22050, 132300, 6, 16}, 4410},
        {"a block that does not match", {kFormatPcm, 1, 22050, 44100, 4, 16}, 4410},
        {"not PCM", {3, 1, 22050, 44100, 2, 16}, 4410},
        {"no bytes", format, 0},
        {"a rate of 0", {kFormatPcm, 1, 0, 0, 2, 16}, 4410},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      desc.format = &c.format;
      desc.bufferBytes = c.bytes;
      EXPECT_EQ(audio.device->CreateSoundBuffer(desc, &buffer), kInvalidArgument);
      EXPECT_EQ(buffer, nullptr);
    }
  }
  EXPECT_EQ(headless::LiveObjectCount(), before);
}

// The game's headless output asked for its mix file: what it mixes as the platform's clock goes
// on reaches the file in order, little-endian, at the frame count the device answers; a new
// device starts the file afresh.
TEST(AudioDevice, MixFileHoldsWhatTheGamesClockMixed) {
  testing_support::TempFolder folder;
  const std::string path = folder.Host("mix.raw");
  setenv(headless::kMixFileVariable, path.c_str(), 1);
  platform::SetSimulatedTickCount(5000);
  std::string written;
  {
    HeadlessAudio audio;
    headless::Reset();  // the platform's clock, as in the game
    audio.Open();
    // 20 ms of silence, 30 ms of the tone at a quarter of full scale, 10 ms of silence.
    Buffer* buffer = audio.MakeBuffer(ToneSamples(44100, 1000, 1323, 8192), 44100, 1, testing_support::kTestVoiceFlags);
    platform::SetSimulatedTickCount(5020);
    u32 status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), kOk);
    ASSERT_EQ(buffer->Play(0, 0, 0), kOk);
    EXPECT_EQ(audio.device->MixedFrames(), 882u) << "where the tone begins in the file";
    // Asked later, and played again while it plays, the buffer still names where it began.
    platform::SetSimulatedTickCount(5030);
    ASSERT_EQ(buffer->Play(0, 0, 0), kOk);
    EXPECT_EQ(audio.device->MixedFrames(), 882u + 441u);
    EXPECT_EQ(buffer->StartFrame(), 882u);
    platform::SetSimulatedTickCount(5060);
    ASSERT_EQ(buffer->GetStatus(&status), kOk);
    EXPECT_EQ(status, 0u) << "the tone's 1,323 frames are mixed";
    buffer->Release();
    EXPECT_EQ(audio.device->MixedFrames(), 882u + 1323u + 441u);
    written = testing_support::TempFolder::ReadText(path);
    // Another device: the file again from its start.
    audio.device->Release();
    audio.device = nullptr;
    audio.Open();
    EXPECT_TRUE(testing_support::TempFolder::ReadText(path).empty());
  }
  platform::ReleaseSimulatedTickCount();
  unsetenv(headless::kMixFileVariable);
  ASSERT_EQ(written.size(), size_t(882 + 1323 + 441) * 4);
  auto sampleAt = [&](size_t frame, size_t channel) {
    const size_t at = (frame * 2 + channel) * 2;
    return i16(u16(u8(written[at]) | (u8(written[at + 1]) << 8)));
  };
  for (size_t frame = 0; frame < 882; ++frame) ASSERT_EQ(sampleAt(frame, 0), 0) << frame;
  i32 peak = 0;
  for (size_t frame = 882; frame < 882 + 1323; ++frame) {
    peak = std::max<i32>(peak, std::abs(i32(sampleAt(frame, 0))));
    EXPECT_EQ(sampleAt(frame, 0), sampleAt(frame, 1)) << "centred: " << frame;
  }
  EXPECT_GT(peak, 7000);
  for (size_t frame = 882 + 1323; frame < 882 + 1323 + 441; ++frame) ASSERT_EQ(sampleAt(frame, 1), 0) << frame;
}

}  // namespace
