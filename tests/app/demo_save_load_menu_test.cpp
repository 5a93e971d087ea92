// Saving, loading and ending the demo duel through the bar's Game menu as a person does: Save
// proposes the play-time title and Enter writes the first numbered save, which the message log
// reports; Load lists it with the quick save and the autosave and loads it; End asks, and Yes
// returns to the front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

class DemoSaveLoadMenuTest : public testing_support::DemoFramesTest {};

TEST_F(DemoSaveLoadMenuTest, SaveLoadAndEndFromTheGameMenu) {
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer(
                 "", 0,
                 {"1 SaveGame Skirmish\\020000.sav Quick", "1 SaveGame Skirmish\\099999.sav Autosave",
                  "2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 648", "6 PointerClick 0",
                  "9 KeyPress 13", "10 KeyRelease 13", "13 PointerMove 784, 749", "14 PointerClick 0",
                  "16 PointerMove 754, 622", "17 PointerClick 0", "21 PointerMove 346, 442", "22 PointerClick 0"},
                 68, "640\nCaptureHeight 480"),
             {8, 12, 20, 66});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_menu_save.png", frames[0]));
  EXPECT_TRUE(Matches("demo_menu_saved.png", frames[1]));
  EXPECT_TRUE(Matches("demo_menu_load.png", frames[2])) << trace;
  EXPECT_TRUE(Matches("demo_menu_loaded.png", frames[3]));
}

// The loaded game takes the pointer as the started one did, in the very run that loaded: the
// bar's Game menu opens, End asks, and Yes returns to the front end. The steps count the frame
// loop's passes, the captured frames every frame shown: the loading screen's own redraws, all
// within the one pass that loads, put the captures some thirty frames behind the steps.
TEST_F(DemoSaveLoadMenuTest, EndAfterALoadReturnsToTheFrontEnd) {
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer(
                 "", 0,
                 {"1 SaveGame Skirmish\\020000.sav Quick", "1 SaveGame Skirmish\\099999.sav Autosave",
                  "2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 648", "6 PointerClick 0",
                  "9 KeyPress 13", "10 KeyRelease 13", "13 PointerMove 784, 749", "14 PointerClick 0",
                  "16 PointerMove 754, 622", "17 PointerClick 0", "21 PointerMove 346, 442", "22 PointerClick 0",
                  "70 PointerMove 784, 749", "71 PointerClick 0", "73 PointerMove 754, 725", "74 PointerClick 0",
                  "78 PointerMove 453, 408", "79 PointerClick 0"},
                 110, "640\nCaptureHeight 480"),
             {104, 108});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_menu_loaded_menu.png", frames[0]));
  EXPECT_TRUE(Matches("demo_menu_loaded_end.png", frames[1]));
  const size_t yes = trace.find("PointerMove(\"453, 408\") -> 1");
  ASSERT_NE(yes, std::string::npos) << trace;
  EXPECT_NE(trace.find("Game mode 4", yes), std::string::npos) << trace;
}

TEST_F(DemoSaveLoadMenuTest, EndAsksAndYesReturnsToTheFrontEnd) {
  // The statistics' count-up runs on the front end's clock for two seconds, here ten times as
  // fast: the frame rate is capped at 160 a second, so 80 frames after Yes the numbers have
  // stopped; the one frame taken then continues the first capture's numbering.
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer("FrontEndClockScale 10\n", 0,
                                              {"2 PointerMove 784, 749", "3 PointerClick 0", "5 PointerMove 754, 725",
                                               "6 PointerClick 0", "10 PointerMove 453, 408", "11 PointerClick 0",
                                               "90 CaptureContinue 1", "90 CaptureFrames 1"},
                                              18, "640\nCaptureHeight 480") +
                 "QuitAfterFrames 100\n",
             {9, 18});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_menu_end.png", frames[0]));
  // Yes: the game is torn down and the front end comes back.
  const size_t yes = trace.find("PointerMove(\"453, 408\") -> 1");
  ASSERT_NE(yes, std::string::npos) << trace;
  EXPECT_NE(trace.find("Front-end screen", yes), std::string::npos) << trace;
  // The person gave the game up: North is eliminated and the mission counts as lost.
  EXPECT_NE(trace.find("Player 0 eliminated", yes), std::string::npos) << trace;
  EXPECT_NE(trace.find("Statistics over Bkg0121, mission lost", yes), std::string::npos) << trace;
  // The front end shows the duel's statistics first: North and South with the five tabs, and
  // over them the box the elimination queued as the game ended, telling the person they are out.
  ASSERT_GT(frames[1].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_end_statistics.png", frames[1])) << trace;
}

}  // namespace
