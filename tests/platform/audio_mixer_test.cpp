// The software mixer heard through the headless device: gains by volume and pan, 3D distance
// and azimuth around the listener, and pitch kept across buffer rates.
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include "support/headless_audio.h"
#include "data_writers/sound_file_bytes.h"

namespace {

using namespace platform::audio;
using testing_support::HeadlessAudio;
using testing_support::MeasureChannel;
using testing_support::ToneSamples;

// Pan control is left out because the position sets the balance between the channels. The mute
// flag matters to the check past the maximum distance, which expects a peak of exactly 0.
constexpr u32 k3DFlags = kBufferCtrl3D | kBufferCtrlVolume | kBufferCtrlFrequency |
                         kBufferMute3DAtMaxDistance;

// 100 ms of a looping 1 kHz tone, mixed after the set-up.
template <class SetUp>
std::vector<i16> MixTone(u32 rate, u32 flags, SetUp setUp) {
  HeadlessAudio audio;
  audio.Open();
  // A tenth of the rate is 100 ms of frames: 4410 at 44100, or 100 whole periods of 1 kHz, so the
  // loop has no jump. At 11025 the division drops half a frame and gives 1102.
  Buffer* buffer = audio.MakeBuffer(ToneSamples(rate, 1000, rate / 10, 16000), rate, 1, flags);
  // The settings go in before Play, so the whole 100 ms is mixed with them and the measured level
  // is steady.
  setUp(*audio.device, *buffer);
  EXPECT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
  headless::AdvanceMilliseconds(100);
  buffer->Release();
  return headless::TakeMix();
}

TEST(AudioMixer, VolumeAndPanSetTheChannelGains) {
  // Volume and pan are in hundredths of a decibel, so a setting of -600 gives 10^(-600/2000) =
  // 0.501. Pan turns down the side it moves away from and leaves the other at 1.0.
  struct Case {
    const char* what;
    i32 volume;
    i32 pan;
    double left;   // of the full-volume centred amplitude
    double right;
  } cases[] = {
      {"centred at full volume", 0, 0, 1.0, 1.0},
      {"-600 halves the amplitude", -600, 0, 0.501, 0.501},
      {"pan -10000 silences the right", 0, kPanLeft, 1.0, 0.0},
      {"pan +600 halves the left", 0, 600, 0.501, 1.0},
      {"silence", kVolumeMin, 0, 0.0, 0.0},
  };
  // Expected gains are ratios to this untouched mix, so the tone's own level does not enter the
  // table. The assertion after it keeps a silent mix from becoming the divisor.
  const double full = MeasureChannel(MixTone(44100, testing_support::kTestVoiceFlags, [](Device&, Buffer&) {}), 0).rms;
  ASSERT_GT(full, 1000.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<i16> mix = MixTone(44100, testing_support::kTestVoiceFlags, [&](Device&, Buffer& b) {
      EXPECT_EQ(b.SetVolume(c.volume), kOk);
      EXPECT_EQ(b.SetPan(c.pan), kOk);
    });
    EXPECT_NEAR(MeasureChannel(mix, 0).rms / full, c.left, 0.01);
    EXPECT_NEAR(MeasureChannel(mix, 1).rms / full, c.right, 0.01);
  }
}

TEST(AudioMixer, ThreeDimensionalVoicesFallOffWithDistanceAndTurnWithAzimuth) {
  auto heardAt = [](float x, float z, float rolloff) {
    // A failed ASSERT in this lambda leaves the set-up alone: MixTone still plays the tone and
    // returns a mix, with the test marked as failed.
    return MixTone(44100, k3DFlags, [&](Device& device, Buffer& buffer) {
      Buffer* primary = nullptr;
      BufferDesc desc;
      desc.flags = kBufferPrimary | kBufferCtrl3D;
      ASSERT_EQ(device.CreateSoundBuffer(desc, &primary), kOk);
      // The listener is reached through a primary buffer with 3D control. All three interfaces are
      // released before the mix is made, so the rolloff and the position have to outlast them.
      Listener3D* listener = nullptr;
      ASSERT_EQ(primary->QueryListener(&listener), kOk);
      listener->SetRolloffFactor(rolloff);
      Buffer3D* spatial = nullptr;
      ASSERT_EQ(buffer.Query3D(&spatial), kOk);
      spatial->SetMinDistance(10.0f);
      spatial->SetMaxDistance(100.0f);
      spatial->SetPosition(x, 0.0f, z);
      spatial->Release();
      listener->Release();
      primary->Release();
    });
  };
  const std::vector<i16> atMinimum = heardAt(0.0f, 10.0f, 2.0f);
  const double reference = MeasureChannel(atMinimum, 0).rms;
  ASSERT_GT(reference, 1000.0);
  EXPECT_NEAR(MeasureChannel(atMinimum, 1).rms / reference, 1.0, 0.01);  // straight ahead
  const double inside = MeasureChannel(heardAt(0.0f, 5.0f, 2.0f), 0).rms;
  EXPECT_NEAR(inside / reference, 1.0, 0.01);  // full gain up to the minimum distance
  const double twice = MeasureChannel(heardAt(0.0f, 20.0f, 2.0f), 0).rms;
  // The gain is (minimum / distance) to the power of the rolloff: (10/20)^2 = 0.25, which is
  // -12.04 dB.
  EXPECT_NEAR(20.0 * std::log10(twice / reference), -12.04, 0.1);
  // Rolloff alone would leave 10/101, about a tenth of the level, so the exact 0 shows the mute at
  // the maximum of 100.
  EXPECT_EQ(MeasureChannel(heardAt(0.0f, 101.0f, 1.0f), 0).peak, 0);  // past the maximum
  const std::vector<i16> right = heardAt(20.0f, 0.0f, 1.0f);
  // A voice directly to the right may leave a rounding step of 1 on the left. Distance alone
  // halves the level (10/20 at rolloff 1), so the next check needs the right channel to gain from
  // the turn.
  EXPECT_LT(MeasureChannel(right, 0).peak, 2);
  EXPECT_GT(MeasureChannel(right, 1).rms, 0.5 * reference);
}

TEST(AudioMixer, StereoBuffersGetNo3DInterface) {
  HeadlessAudio audio;
  audio.Open();
  Buffer* stereo = audio.MakeBuffer(ToneSamples(44100, 1000, 441, 1000, 2), 44100, 2, k3DFlags);
  Buffer3D* spatial = nullptr;
  // The buffer is made although its flags ask for 3D on two channels; the refusal comes here, and
  // the pointer stays null.
  EXPECT_EQ(stereo->Query3D(&spatial), kNoInterface);
  EXPECT_EQ(spatial, nullptr);
  stereo->Release();
}

TEST(AudioMixer, ABufferKeepsItsPitchAtItsOwnRate) {
  for (u32 rate : {22050u, 44100u, 11025u}) {
    SCOPED_TRACE(rate);
    const std::vector<i16> mix = MixTone(rate, testing_support::kTestVoiceFlags, [](Device&, Buffer&) {});
    // If the buffer's rate were ignored in a 44100 Hz mix, the 22050 tone would be heard at 2000
    // Hz and the 11025 one at 4000 Hz.
    EXPECT_NEAR(MeasureChannel(mix, 0).hertz, 1000.0, 15.0);
  }
  // Doubling the frequency doubles the pitch.
  const std::vector<i16> raised =
      MixTone(22050, testing_support::kTestVoiceFlags, [](Device&, Buffer& b) { EXPECT_EQ(b.SetFrequency(44100), kOk); });
  EXPECT_NEAR(MeasureChannel(raised, 0).hertz, 2000.0, 30.0);
}

TEST(AudioMixer, GainsFollowTheDecibelRule) {
  const Voice3D none;
  const ListenerState listener;
  const ChannelGains half = GainsFor(-600, 0, false, none, listener, false);
  EXPECT_NEAR(half.left, 0.501, 0.001);
  EXPECT_NEAR(half.right, 0.501, 0.001);
  // A pan of -2000 is 20 dB off the right side, 10^(-2000/2000) = 0.1, and the left stays at full
  // gain.
  const ChannelGains right = GainsFor(0, -2000, false, none, listener, false);
  EXPECT_FLOAT_EQ(right.left, 1.0f);
  EXPECT_NEAR(right.right, 0.1, 0.0001);
}

}  // namespace
