// The intro video on the null device with a test clock: when it skips pictures by header,
// waits, ends; where its three strips land; what the strip images fill themselves with; and
// its sound track.
#include "render/intro_video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "video/mpeg_video_decoder.h"
#include "core/file_system.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/texture_cache.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"
#include "support/video_fixtures.h"
#include "support/wd_archive_writer.h"

namespace intro_video_tests {

using testing_support::NullRenderDevice;

// One tick a microsecond; the test moves time.
u64 testNow = 0;
// How far one TestYield moves the clock. At 0 time stands still during a wait, so cases that are
// due at once run with 0 and expect no yields.
u64 yieldStep = 0;
u32 yields = 0;
u64 TestCounter() { return testNow; }
u32 TestTicksPerMs() { return 1000; }
void TestYield() {
  ++yields;
  testNow += yieldStep;
}

// What the intro asked of the table, in order: sprites by their eight coordinates, address
// modes as "clamp" and "wrap".
std::vector<std::string> events;
std::vector<std::vector<float>> sprites;
// Writes to both lists: events holds the order relative to the address changes, sprites the
// numbers. The last two arguments are not kept.
void RecordSprite(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32, float) {
  events.push_back("sprite");
  sprites.push_back({x0, x1, y0, y1, tu0, tu1, tv0, tv1});
}
platform::gfx::GfxResult RecordAddress(u32 wrap) {
  events.push_back(wrap ? "wrap" : "clamp");
  return platform::gfx::kGfxOk;
}
// Stands in for RenderBeginFrame and reports failure by returning 0.
u32 FailBeginFrame(const CColor*, u32) { return 0; }

// Logs plays and stops in one list, so their order can be compared too.
class RecordedSoundTrack : public IVideoSoundTrack {
 public:
  void PlaySoundTrack(const char* name) override { calls.push_back(std::string("play ") + name); }
  void StopSoundTrack() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

// The rate is 16.16 fixed point, hence the shift.
constexpr u32 kRate = 10u << 16;  // ten pictures a second: picture n is due at n x 100,000 ticks
// 1000 ticks a millisecond make 1,000,000 a second, and a tenth of that is 100,000.
constexpr u64 kTicksPerPicture = 100000;

// Encodes a moving scene of the given size. The rate goes into the settings unchecked, which lets
// a test ask for a stream with rate 0.
std::vector<u8> Video(u32 width, u32 height, u32 pictures, u32 rate = kRate) {
  VideoEncoderSettings settings;
  settings.width = width;
  settings.height = height;
  settings.pictureRate = rate;
  return testing_support::EncodeMovingScene(settings, pictures).kvq;
}

// The intro video keeps its clock, decoder, stream and texture in globals, so each test begins
// with the test clock at 0 and TearDown stops whatever a test left running.
class IntroVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    introVideoClock = {TestCounter, TestTicksPerMs, TestYield};
    testNow = 0;
    yieldStep = 0;
    yields = 0;
    events.clear();
    sprites.clear();
    savedMetrics = screenMetrics;
    savedAdjust = textureAdjust;
    textureAdjust = CTextureAdjust();
  }
  void TearDown() override {
    // The video is stopped first, then its texture is released, and the file system its stream
    // came from is reset after both.
    StopIntroVideo();
    ReleaseIntroVideoTexture();
    ResetVirtualFileSystem();
    introVideoClock = DefaultIntroVideoClock();
    screenMetrics = savedMetrics;
    textureAdjust = savedAdjust;
  }
  // The recorders go into the driver table after the device is created. The metrics are set by
  // hand, since the strips are scaled to the screen's size.
  void CreateScreen(u32 width, u32 height) {
    ASSERT_EQ(device.Create(width, height), 1u);
    screenMetrics.widthF = float(width);
    screenMetrics.heightF = float(height);
    RenderDriver.RenderDrawSprite = RecordSprite;
    RenderDriver.RenderSetTextureAddress = RecordAddress;
  }
  // The video as "Video\Test.kvq" of an archive in the game's files.
  void Install(const std::vector<u8>& kvq) {
    fixture::WdArchiveWriter archive;
    archive.Raw("Video\\Test.kvq", std::string(kvq.begin(), kvq.end()));
    // Reset before the archive is written again, because a test may install several videos under
    // the same host file name. AddPath comes last, when the file is there to be found.
    ResetVirtualFileSystem();
    fixture::WriteHostFile(folder.HostOf("Video.wd"), archive.Build(), fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddPath(folder.Game().c_str(), "*.wd");
  }
  // At time 0.
  void Start(const std::vector<u8>& kvq) {
    Install(kvq);
    // The video's start time is read from this clock. With a start of 0, picture n is due at
    // exactly n x kTicksPerPicture.
    testNow = 0;
    ASSERT_EQ(StartIntroVideo("Video\\Test.kvq", nullptr), 1);
  }

  NullRenderDevice device;
  fixture::TempFolder folder;
  CScreenMetrics savedMetrics;
  CTextureAdjust savedAdjust;
};

TEST_F(IntroVideoTest, LatePicturesAreSkippedByHeaderAndAnEarlyVideoWaits) {
  CreateScreen(640, 480);
  const std::vector<u8> kvq = Video(32, 16, 16);
  const struct {
    u64 late;
    u64 skipped;
  } cases[] = {{10, 3}, {7, 3}, {6, 2}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    Start(kvq);
    // The first call consumes picture 1; picture 1 + late is due.
    testNow = (1 + c.late) * kTicksPerPicture;
    EXPECT_EQ(RenderIntroVideoFrame(), 1);
    // The picture consumed by the call counts along with the skipped ones: 4 late gives 1 + 2 = 3.
    EXPECT_EQ(IntroVideoFrames, 1 + c.skipped) << c.late << " late";
    // Holds for 0 late too: a picture due exactly now is not waited for.
    EXPECT_EQ(yields, 0u);
    StopIntroVideo();
  }
  Start(kvq);
  // Time is still 0 and picture 1 is due at 100,000, so four yields of 25,000 get there.
  yieldStep = kTicksPerPicture / 4;
  EXPECT_EQ(RenderIntroVideoFrame(), 1);
  EXPECT_EQ(yields, 4u) << "waits until picture 1 is due";
  EXPECT_EQ(IntroVideoFrames, 1u);
}

TEST_F(IntroVideoTest, TheEndOfTheStreamARateOf0AndTooLargeAPictureEndTheVideo) {
  CreateScreen(640, 480);
  Start(Video(32, 16, 5));
  for (int i = 0; i < 5; ++i) {
    // Moves time to the moment the next picture is due, so no call waits or skips and five calls
    // use up the five pictures.
    testNow = (IntroVideoFrames + 1) * kTicksPerPicture;
    EXPECT_EQ(RenderIntroVideoFrame(), 1) << i;
  }
  EXPECT_EQ(RenderIntroVideoFrame(), 0);
  // Five pictures of three strips each; the call that found the end drew nothing.
  EXPECT_EQ(sprites.size(), 15u);
  StopIntroVideo();
  const struct {
    u32 width, height, rate;
  } ending[] = {{32, 16, 0}, {656, 16, kRate}, {32, 272, kRate}};
  // The widths and heights refused here, 656 and 272, are one 16-pixel macroblock above the 640 x
  // 256 picture that the strip image test decodes.
  for (const auto& c : ending) {
    Start(Video(c.width, c.height, 1, c.rate));
    EXPECT_EQ(RenderIntroVideoFrame(), 0) << c.width << " x " << c.height << " at " << c.rate;
    StopIntroVideo();
  }
}

TEST_F(IntroVideoTest, AFailedBeginFrameDropsThePictureAndKeepsTheClock) {
  CreateScreen(640, 480);
  Start(Video(32, 16, 12));
  // Kept so that the device's own function can be put back in the middle of the test.
  const auto beginFrame = RenderDriver.RenderBeginFrame;
  RenderDriver.RenderBeginFrame = FailBeginFrame;
  testNow = kTicksPerPicture;
  EXPECT_EQ(RenderIntroVideoFrame(), 1);
  EXPECT_TRUE(sprites.empty());
  // The start time is unchanged, so the dropped picture does not shift when the later ones are
  // due.
  EXPECT_EQ(IntroVideoStart, 0u);
  RenderDriver.RenderBeginFrame = beginFrame;
  testNow = 6 * kTicksPerPicture;
  EXPECT_EQ(RenderIntroVideoFrame(), 1);
  // Picture 2 is 4 late at this point, which by the steps tested above skips two more: 2 + 2 = 4.
  EXPECT_EQ(IntroVideoFrames, 4u) << "picture 2 decoded, then 3 and 4 skipped toward 6";
  EXPECT_EQ(sprites.size(), 3u);
}

TEST_F(IntroVideoTest, TheThreeStripsCoverTheLetterboxClampedWhileDrawn) {
  // This is 1/64 + 1/65536. Divided by 8, as in the expected coordinates, it lies just above
  // 1/512, half a texel of a 256-texel strip.
  const float u = 0.0156402587890625f;
  const struct {
    u32 width, height;
    float xyLeft, uvLeft;
    // At 640 wide the strips start at 0, 252 and 504, so neighbours overlap by 4 pixels. The
    // picture takes rows 80 to 400 of 480. At 1024 wide everything grows by 1.6: 252 becomes 403.2
    // and 400 becomes 640.
    std::vector<std::vector<float>> expected;
  } cases[] = {
      {640, 480, 0.0f, 0.0f, {{0, 256, 80, 400, 0, 1, 0, 1}, {252, 508, 80, 400, 0, 1, 0, 1}, {504, 640, 80, 400, 0, 0.5f, 0, 1}}},
      {1024, 768, 0.0f, 0.0f,
       {{0, 409.6f, 128, 640, 0, 1, 0, 1}, {403.2f, 812.8f, 128, 640, 0, 1, 0, 1}, {806.4f, 1024, 128, 640, 0, 0.5f, 0, 1}}},
      {640, 480, 0.5f, u,
       {{0.5f, 256, 80, 400, u / 8, 1, u / 8, 1}, {252.5f, 508, 80, 400, u / 8, 1, u / 8, 1},
        {504.5f, 640, 80, 400, u / 8, 0.5f, u / 8, 1}}},
  };
  for (const auto& c : cases) {
    CreateScreen(c.width, c.height);
    // Shifts just the left edges: 0 becomes 0.5 and 252 becomes 252.5, while the right edges and
    // the rows stay.
    textureAdjust.xyLeft[1] = c.xyLeft;
    textureAdjust.uvLeft[1] = c.uvLeft;
    Start(Video(32, 16, 2));
    events.clear();
    sprites.clear();
    testNow = kTicksPerPicture;
    ASSERT_EQ(RenderIntroVideoFrame(), 1);
    // Wrapping is set again after the last strip, so later drawing does not inherit the clamping.
    EXPECT_EQ(events, (std::vector<std::string>{"clamp", "sprite", "sprite", "sprite", "wrap"}));
    ASSERT_EQ(sprites.size(), 3u);
    for (size_t s = 0; s < 3; ++s)
      for (size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(sprites[s][k], c.expected[s][k]) << c.width << " strip " << s << " " << k;
    // The texture has four images but three strips; the fourth must stay without a device texture.
    for (i32 image = 0; image < 4; ++image)
      EXPECT_EQ(IntroVideoTexture->images[image]->deviceTexture != nullptr, image < 3) << "image " << image;
    StopIntroVideo();
  }
}

TEST_F(IntroVideoTest, StripImagesFillRowsZeroOneAndTwoOnFromTheirFirstColumn) {
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new testing_support::COwnedBytesStream(Video(640, 256, 1))), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  CTexture* texture = CTexture::Create(256, 256, 1, 0, nullptr, 0);
  CTextureImage* image = texture->images[0];
  // The fill function gets its input through the image: the decoder in userObject and the strip
  // number in userValue, set for each case below.
  image->userObject = &decoder;
  const struct {
    // Strips count from 1 and start at columns 0, 252 and 504. A width of 0 marks the cases that
    // must fill nothing: strips 0 and 4, formats 0 and 6.
    u32 strip, format;
    i32 column, width;
  } cases[] = {{1, 1, 0, 256}, {2, 3, 252, 256}, {3, 5, 504, 128}, {3, 2, 504, 128}, {2, 4, 252, 256},
               {0, 1, 0, 0},   {4, 1, 0, 0},     {1, 0, 0, 0},     {1, 6, 0, 0}};
  for (const auto& c : cases) {
    // Formats 2, 3 and 4 take two bytes a pixel. The refused formats 0 and 6 fall to 4, which here
    // merely sizes the buffer.
    const i32 bytes = c.format == 2 || c.format == 3 || c.format == 4 ? 2 : 4;
    const i32 pitch = 256 * bytes;
    // expected starts as a copy of the marked buffer, so bytes outside the strip must keep 0xCD.
    // For strip 3 that is the right half of each row, as it fills 128 of 256 pixels.
    std::vector<u8> filled(size_t(pitch) * 256, 0xCD), expected(filled);
    if (c.width > 0) {
      // The first two conversions have the same arguments and give equal rows 0 and 1. The third
      // supplies the other 254, which makes 256.
      decoder.ConvertYuvToRgb(c.format, expected.data(), c.column, 0, c.width, 1, 256);
      decoder.ConvertYuvToRgb(c.format, expected.data() + pitch, c.column, 0, c.width, 1, 256);
      decoder.ConvertYuvToRgb(c.format, expected.data() + 2 * pitch, c.column, 0, c.width, 254, 256);
    }
    image->userValue = c.strip;
    FillVideoStripImage(image, c.format, filled.data(), pitch);
    EXPECT_TRUE(filled == expected) << "strip " << c.strip << " format " << c.format;
    if (c.width == 0) {
      EXPECT_EQ(filled, std::vector<u8>(filled.size(), 0xCD));
    }
  }
  texture->Release();
  decoder.Close();
}

TEST_F(IntroVideoTest, TheSoundTrackStartsEvenWithoutTheVideoAndTheStopEndsIt) {
  RecordedSoundTrack track;
  // Declared after track, so it is destroyed before the object it refers to.
  testing_support::ScopedService<IVideoSoundTrack> slot{videoSoundTrack, track};
  CreateScreen(640, 480);
  Install(Video(32, 16, 2));
  // Fails for want of the video, yet the log at the end shows that its sound track was played.
  EXPECT_EQ(StartIntroVideo("Video\\Missing.kvq", "Video\\Missing.ksq"), 0);
  EXPECT_EQ(StartIntroVideo("Video\\Test.kvq", "Video\\Test.ksq"), 1);
  EXPECT_NE(IntroVideoDecoder, nullptr);
  EXPECT_EQ(StopIntroVideo(), 1);
  EXPECT_EQ(IntroVideoDecoder, nullptr);
  EXPECT_EQ(IntroVideoStream, nullptr);
  EXPECT_NE(IntroVideoTexture, nullptr) << "kept until the next video";
  EXPECT_EQ(track.calls, (std::vector<std::string>{"play Video\\Missing.ksq", "play Video\\Test.ksq", "stop"}));
}

}  // namespace intro_video_tests
