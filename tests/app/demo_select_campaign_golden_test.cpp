// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign selection as a person opens it from the main menu: North's campaign offers its
// two difficulties; the dialog's description wraps inside its box, its Start button is drawn
// whole, with its label, and the difficulties' list opens above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

class DemoSelectCampaignGoldenTest : public testing_support::DemoFramesTest {};

// Window points are the 640 x 480 main menu's scaled by 1.6: the player menu's new-player field,
// then the main menu's Northern campaign.
constexpr char kToTheCampaignSelection[] =
    "CaptureWidth 640\nCaptureHeight 480\nWaitFrames 5\n"
    "ClickAt 248,454\nWaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\nWaitFrames 10\n"
    "ClickAt 248,301\nWaitFrames 10\nClickAt 248,168\nWaitFrames 5\nAfterInput PointerMove 1000, 740\nWaitFrames 2\n"
    "AfterInput CaptureFrames 1\nWaitFrames 4\n"
    // The difficulty box's button: its list opens over the Start button.
    "ClickAt 280,485\nWaitFrames 5\nAfterInput PointerMove 1000, 740\nWaitFrames 2\n"
    "AfterInput CaptureContinue 1\nAfterInput CaptureFrames 1\nWaitFrames 4\nAfterInput QuitAfterFrames 1\n";

TEST_F(DemoSelectCampaignGoldenTest, TheDialogShowsItsWrappedDescriptionAndAWholeStartButton) {
  const std::vector<testing_support::RgbImage> frames = Frames(kToTheCampaignSelection, {0, 1});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_select_campaign.png", frames[0])) << trace;
  ASSERT_GT(frames[1].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_select_campaign_difficulties.png", frames[1])) << trace;
}

}  // namespace
