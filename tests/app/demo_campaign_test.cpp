// North's demo campaign in the game's own picture: started as the campaign selection starts it,
// it plays the duel, North through its interface, and asks for the world map; the mission
// button below the compass opens the world map, whose list offers the duel and the skirmish,
// and a click on the duel's row shows its description and puts the ring on its marker. The
// pointer is placed by the console frame by frame, at the 1024 x 768 window's pixels, and taken
// off the panel after its click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::RgbImage;

class DemoCampaignTest : public testing_support::DemoFramesTest {};

// The compass square is a tenth of the 768 pixels at the main view's top right; the button the
// square below it. The duel's row is the mission list's first, right of the panel's middle.
constexpr const char* kWorldMapScript =
    "ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\nPauseGame 1\nStartCampaign North\\DemoCampaign 0\n"
    "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 130\nQuitAfterFrames 134\n"
    "AtFrame 8 RunTicks 45\nAtFrame 10 PressKey 13\n"
    "AtFrame 30 PointerMove 986, 114\nAtFrame 45 PointerClick 0\n"
    "AtFrame 60 PointerMove 600, 568\nAtFrame 75 PointerClick 0\nAtFrame 90 PointerMove 980, 300\n";

TEST_F(DemoCampaignTest, TheMissionButtonOpensTheWorldMapWithBothMissions) {
  const std::vector<RgbImage> frames = Frames(kWorldMapScript, {40, 125});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(trace.find("Campaign North\\DemoCampaign started: 1"), std::string::npos) << trace;
  ASSERT_NE(trace.find("Briefing shown"), std::string::npos) << "the campaign started the duel\n" << trace;
  ASSERT_GT(frames[1].width, 0u) << trace;
  // The console's lines, below the mission goal's row, leave by the clock, which the frames do
  // not keep.
  EXPECT_TRUE(testing_support::MatchesGoldenMasked(
      testing_support::SourceTreePath("tests/app/goldens/demo_mission_button.png"), frames[0], {{0, 28, 280, 148}}));
  EXPECT_TRUE(Matches("demo_world_map.png", frames[1]));
}

}  // namespace
