// SPDX-License-Identifier: GPL-3.0-or-later
// The end statistics' Units tab as a person reaches it: End and Yes from the bar's Game menu,
// OK on the elimination box, then the tab; its header names the columns in the page's font, and
// its numbers and bars have counted up to the duel's own. The front end's clock runs ten times as
// fast, so each tab's count-up (two seconds of it) has ended 80 frames after Yes, and 40 frames
// after the tab's click, at the capped 160 frames a second: however slowly the frames come, the
// picture is the count-up's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

class DemoStatisticsUnitsTabTest : public testing_support::DemoFramesTest {};

TEST_F(DemoStatisticsUnitsTabTest, TheUnitsTabShowsItsHeaderInThePagesGlyphs) {
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer("FrontEndClockScale 10\n", 0,
                                              {"2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 725",
                                               "6 PointerClick 0", "10 PointerMove 453, 408", "11 PointerClick 0",
                                               "90 PointerMove 509, 408", "91 PointerClick 0",
                                               "94 PointerMove 448, 24", "95 PointerClick 0",
                                               "135 CaptureContinue 1", "135 CaptureFrames 1"},
                                              18, "640\nCaptureHeight 480") +
                 "QuitAfterFrames 140\n",
             {18});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_statistics_units_tab.png", frames[0])) << trace;
}

}  // namespace
