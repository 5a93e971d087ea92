// The loading screen as a person sees it when the skirmish starts from its setup page: the
// screen's own picture over the whole window under the loading dialog with its bar, in the game's
// own frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

using testing_support::RgbImage;

class DemoLoadingScreenTest : public testing_support::DemoFramesTest {};

// The player menu's new player, the main menu's Skirmish, the setup's Start; the capture runs
// from just before Start, so the load's own redraws are among its frames.
constexpr const char* kStartFromTheSetup =
    "CaptureWidth 640\nCaptureHeight 480\nWaitFrames 5\n"
    "ClickAt 248,454\nWaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\nWaitFrames 10\n"
    "ClickAt 248,365\nWaitFrames 10\nAfterInput CaptureFrames 40\nClickAt 274,581\nWaitFrames 30\n"
    "AfterInput QuitAfterFrames 1\n";

// The seventeenth frame from the click is one of the load's own redraws: the level's name on the
// dialog and the bar most of the way, over the setup's loading picture.
TEST_F(DemoLoadingScreenTest, TheSkirmishLoadsOverTheSetupsLoadingPicture) {
  const std::vector<RgbImage> frames = Frames(kStartFromTheSetup, {16});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Loading screen over Interface\\Bkg0325.tex"), std::string::npos) << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_loading_screen.png", frames[0]));
}

}  // namespace
