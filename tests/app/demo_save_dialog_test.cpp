// The in-game save dialog on the demo duel as a person sees it in the game's own frame: three
// saves made from the console listed, the play-time title proposed for a new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

class DemoSaveDialogTest : public testing_support::DemoFramesTest {};

TEST_F(DemoSaveDialogTest, AltF2OpensTheSaveDialogWithTheSavesAndTheProposal) {
  // Three saves once the duel runs; then the left Alt and F2, the save shortcut.
  const std::vector<testing_support::RgbImage> frames =
      Frames(testing_support::DuelWithPointer("", 0,
                                              {"1 SaveGame Skirmish\\000000.sav Bridge 0:00:01",
                                               "1 SaveGame Skirmish\\000001.sav Ford 0:00:02",
                                               "1 SaveGame Skirmish\\000002.sav Hills 0:00:03",
                                               "2 PointerMove 600, 200", "3 KeyPress 164", "4 KeyPress 113",
                                               "5 KeyRelease 113", "6 KeyRelease 164"},
                                              12, "640\nCaptureHeight 480"),
             {11});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_save_dialog.png", frames[0]));
}

}  // namespace
