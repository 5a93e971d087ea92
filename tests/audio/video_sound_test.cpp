// A video control playing the demo's video, Video\Demo.kvq, through the sound engine on the
// headless device: its sound, Video\Demo.ksq, is heard in the mix as libmpg123 decodes it, and
// the end of the pictures fades it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/music_requests.h"
#include "audio/music_stream.h"
#include "audio/sound_services.h"
#include "audio/sound_volumes.h"
#include "demo_data/demo_intro.h"
#include "demo_data/demo_music.h"
#include "sound_files.h"
#include "support/reference_audio/mpg123_decoder.h"
#include "support/source_tree.h"
#include "ui/interface_sounds.h"
#include "ui/video.h"

namespace video_sound_tests {

using namespace sound_test;
namespace headless = platform::audio::headless;

constexpr u32 kRate = 44100;
constexpr u32 kFramesPerPass = 441;  // 10 ms

u64 videoNow = 0;
u64 VideoNow() { return videoNow; }

class VideoSoundTest : public SoundFilesTest {
 protected:
  VideoSoundTest() {
    const std::string source = testing_support::SourceTreePath("data/demo");
    std::vector<demo_data::DemoFile> built;
    std::string error;
    EXPECT_TRUE(demo_data::BuildDialogVideo(source, built, error)) << error;
    EXPECT_TRUE(demo_data::BuildDemoMusic(source, built, error)) << error;
    for (const demo_data::DemoFile& file : built) {
      if (file.path == demo_data::kDemoDialogVideo) Put(file.path, file.bytes);
      if (file.path == "Video\\Demo.ksq") Put(file.path, sound = file.bytes);
    }
    RunSoundPassesByHand(true);
    hadSounds = interfaceSounds.IsServed();
    hadStream = musicStream.IsServed();
    RegisterMusicStreamService();
    RegisterPlaySoundServices();
    VideoClock = {VideoNow, 1'000'000};
    videoNow = 1'000'000;
  }
  ~VideoSoundTest() override {
    VideoClock = DefaultVideoClock();
    if (!hadSounds) interfaceSounds.Install(nullptr);
    if (!hadStream) musicStream.Install(nullptr);
    ShutdownSoundSystem();
    RunSoundPassesByHand(false);
    ResetSoundVolumes();
    soundTrackContext = 0;
  }
  // One pass of the sound thread after 10 ms of output, and a frame of the video.
  void Step(CVideo& video, std::vector<i16>& mix) {
    headless::AdvanceFrames(kFramesPerPass);
    const auto part = headless::TakeMix();
    mix.insert(mix.end(), part.begin(), part.end());
    RunSoundThreadPass();
    videoNow += 10'000;
    video.Render(0);
  }

  std::vector<u8> sound;
  bool hadSounds = false, hadStream = false;
};

TEST_F(VideoSoundTest, TheDemoVideosSoundIsHeardAndFadesWhenItsPicturesEnd) {
  ASSERT_FALSE(sound.empty());
  StartEngine(kRate);
  SetStreamEnabled(1);
  soundVolumes[kSoundTrackMovie] = 255;
  CVideo* video = new CVideo;
  ASSERT_EQ(video->CreateNarrow(demo_data::kDemoDialogVideoName, nullptr, 0x90000000u, 0, {0, 0, 320, 240}, nullptr,
                                1),
            1);
  EXPECT_EQ(video->SoundStarted(), 1u);
  EXPECT_EQ(video->GetSoundFile(), CNarrowString("Video\\Demo.ksq"));
  headless::TakeMix();
  RunSoundThreadPass();
  std::vector<i16> mix;
  for (u32 n = 0; n < 100; ++n) Step(*video, mix);
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_STREQ(MusicStream().trackName.Text(), "Video\\Demo.ksq");
  EXPECT_GE(video->GetPicturesShown(), 24u) << "a second of pictures at 25 a second";

  const auto reference = reference_audio::DecodeWithMpg123(sound);
  const size_t lead = kStreamLead / 2;  // samples of silence before the track
  ASSERT_GT(mix.size(), lead + 2 * 40000);
  ASSERT_GT(reference.size(), mix.size());
  i32 largest = 0, loudest = 0;
  for (size_t i = lead; i < mix.size(); ++i) {
    largest = std::max(largest, std::abs(i32(mix[i]) - i32(reference[i - lead])));
    loudest = std::max(loudest, std::abs(i32(mix[i])));
  }
  EXPECT_LE(largest, 2) << "the track as libmpg123 decodes it";
  EXPECT_GT(loudest, 1000) << "and heard";

  // Two seconds of pictures: the end fades the sound the video started.
  for (u32 n = 0; n < 120 && video->SoundStarted(); ++n) Step(*video, mix);
  EXPECT_EQ(video->SoundStarted(), 0u);
  EXPECT_TRUE(IsMusicFading());
  video->Release();
}

}  // namespace video_sound_tests
