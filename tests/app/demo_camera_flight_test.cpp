// The duel's opening in the game's own picture: its mission script holds the player's input,
// places the camera over North's base and flies it to the bridge over 40 ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"

namespace {

using testing_support::RgbImage;

class DemoCameraFlightTest : public testing_support::DemoFramesTest {};

// The briefing closed at the first tick, then 20 ticks and 20 more: frame 2 shows the flight's
// start over the base, frame 6 the camera half way and turned through half its eighth of a
// turn, frame 10 the bridge at the flight's end. The game stays paused between the runs.
TEST_F(DemoCameraFlightTest, TheOpeningFliesTheCameraFromTheBaseToTheBridge) {
  const std::vector<RgbImage> frames = Frames(
      "ViewDistanceMin 50\nViewDistanceMax 50\n"
      "PauseGame 1\nStartGame DemoDuel\nRunTicks 1\nPressKey 13\n"
      "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 12\nQuitAfterFrames 15\n"
      "AtFrame 4 RunTicks 20\nAtFrame 8 RunTicks 20\n",
      {2, 6, 10});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  const char* goldens[] = {"demo_flight_tick_0.png", "demo_flight_tick_20.png", "demo_flight_tick_40.png"};
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(Matches(goldens[i], frames[i])) << goldens[i];
}

}  // namespace
