// The demo intro as the game shows it at start-up: the intro presentation plays the demo's
// "Video\intro0.kvq" on the GL device (software rendering) with a clock that keeps every
// picture on time, and its frame of picture 30 (three strips in the letterbox) is compared
// with its golden.
#include <gtest/gtest.h>

#include <string>

#include "core/file_system.h"
#include "demo_data/demo_intro.h"
#include "demo_intro_fixture.h"
#include "render/intro_video.h"
#include "render/render_driver.h"
#include "support/gl_screen.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"

namespace intro_presentation_tests {

u64 presentationNow = 0;
u64 PresentationCounter() { return presentationNow; }
u32 PresentationTicksPerMs() { return 1000; }
void PresentationYield() {}

testing_support::GlScreen* screen = nullptr;
testing_support::RgbImage shown;
u32 (*endFrame)(u32) = nullptr;
// The back buffer as the frame ends, before it is presented.
u32 CaptureThenEnd(u32 present) {
  shown = screen->Capture();
  return endFrame(present);
}

TEST(IntroPresentation, PictureThirtyOfTheDemoIntroMatchesItsGolden) {
  const demo_data::IntroDescription intro = DemoIntroForTests();
  fixture::TempFolder folder;
  fixture::WdArchiveWriter archive;
  const std::vector<u8>& kvq = DemoIntroEncodedForTests().kvq;
  archive.Raw(demo_data::kDemoIntroVideo, std::string(kvq.begin(), kvq.end()));
  ResetVirtualFileSystem();
  fixture::WriteHostFile(folder.HostOf("Video.wd"), archive.Build(), fixture::FileTimeFromUnix(1600000000));
  FileSystem().AddPath(folder.Game().c_str(), "*.wd");
  introVideoClock = {PresentationCounter, PresentationTicksPerMs, PresentationYield};
  presentationNow = 0;
  {
    testing_support::GlScreen gl(32, 640, 480);
    ASSERT_TRUE(gl.created);
    screen = &gl;
    endFrame = RenderDriver.RenderEndFrame;
    RenderDriver.RenderEndFrame = CaptureThenEnd;
    ASSERT_EQ(StartIntroVideo(demo_data::kDemoIntroVideo, nullptr), 1);
    // Picture n + 1 is due at n + 1 x (1 / rate) seconds: each call shows the next one.
    const u64 ticksPerPicture = 1000000 / intro.rate;
    for (u64 n = 0; n <= 30; ++n) {
      presentationNow = (n + 1) * ticksPerPicture;
      ASSERT_EQ(RenderIntroVideoFrame(), 1) << n;
      EXPECT_EQ(IntroVideoFrames, n + 1);
    }
    StopIntroVideo();
    ReleaseIntroVideoTexture();
    screen = nullptr;
  }
  introVideoClock = DefaultIntroVideoClock();
  ResetVirtualFileSystem();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/video/goldens/intro_presentation_picture30.png"), shown));
}

}  // namespace intro_presentation_tests
