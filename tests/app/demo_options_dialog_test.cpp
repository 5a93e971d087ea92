// The options dialog on the demo duel as a person reaches it: the bar's Game menu, its Options
// item, the General page over the game; the music volume follows the Sound page's slider.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

class DemoOptionsDialogTest : public testing_support::DemoFramesTest {};

TEST_F(DemoOptionsDialogTest, TheGameMenusOptionsShowTheGeneralPage) {
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer("", 0, {"2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 699", "6 PointerClick 0",
                                               "11 PointerMove 586, 91", "12 PointerClick 0"}, 14,
                                              "640\nCaptureHeight 480"),
             {10, 13});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_options_general.png", frames[0])) << trace;
  EXPECT_TRUE(Matches("demo_options_sound.png", frames[1]));
}

// The music slider dragged leftwards with the button held: the music's volume falls at each
// step of the drag, before the button is let go.
TEST_F(DemoOptionsDialogTest, TheMusicVolumeFollowsTheSliderWhileItMoves) {
  Frames(testing_support::DuelWithPointer("", 0,
                                          {"2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 699",
                                           "6 PointerClick 0", "8 PointerMove 586, 91", "9 PointerClick 0",
                                           "11 PointerMove 496, 178", "12 PointerPress 0", "14 PointerMove 430, 178",
                                           "16 PointerMove 360, 178", "18 PointerRelease 0"},
                                          20, "640\nCaptureHeight 480"),
         {19});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  const size_t release = trace.find("PointerRelease(0) -> 1");
  ASSERT_NE(release, std::string::npos) << trace;
  std::vector<int> volumes;
  for (size_t at = trace.find("Options: volume 1 at "); at != std::string::npos && at < release;
       at = trace.find("Options: volume 1 at ", at + 1))
    volumes.push_back(std::atoi(trace.c_str() + at + 21));
  ASSERT_GE(volumes.size(), 2u) << trace;
  for (size_t i = 1; i < volumes.size(); ++i) EXPECT_LT(volumes[i], volumes[i - 1]);
}

}  // namespace
