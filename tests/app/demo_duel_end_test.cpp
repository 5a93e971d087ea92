// The duel's end in the game's own picture: once South has no unit left on the map the mission
// script shows a message box telling so, and 100 ticks later it ends the game on its own dusk
// picture, which the statistics screen shows in place of the result's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"

namespace {

using testing_support::RgbImage;

class DemoDuelEndTest : public testing_support::DemoFramesTest {};

// After the opening the camera is put over South's three vehicles and the debug command kills
// them; 5 ticks later frame 3 shows the box over the paused game. At frame 6 the game runs the
// 100 ticks to the script's end, and frame 7 shows the front end's statistics screen over the
// end picture. Between the two the trace tells the game's end.
TEST_F(DemoDuelEndTest, SouthsLastUnitLostShowsTheBoxAndEndsTheGameOnItsPicture) {
  const std::vector<RgbImage> frames = Frames(
      "ViewDistanceMin 50\nViewDistanceMax 50\n"
      "PauseGame 1\nStartGame DemoDuel\nEnableDebugCommands\nRunTicks 1\nPressKey 13\nRunTicks 45\n"
      "SetCamera 54,46,40,0,40\nKillEnemiesNearCamera\nRunTicks 5\n"
      "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 9\nQuitAfterFrames 11\n"
      "AtFrame 6 RunTicks 100\n",
      {4, 7});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("KillEnemiesNearCamera() -> 1"), std::string::npos) << trace;
  const std::size_t end = trace.find("Game mode 4");
  EXPECT_NE(end, std::string::npos) << "the script's end returns to the front end:\n" << trace;
  EXPECT_NE(trace.find("Front-end screen 0009"), std::string::npos) << "the statistics screen:\n" << trace;
  // North won: the script's end keeps the mission's result and eliminates nobody.
  EXPECT_NE(trace.find("Statistics over Interface\\DuelEnd.tex, mission won"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(" eliminated"), std::string::npos) << trace;
  const char* goldens[] = {"demo_duel_end_box.png", "demo_duel_end_picture.png"};
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(Matches(goldens[i], frames[i])) << goldens[i];
}

}  // namespace
