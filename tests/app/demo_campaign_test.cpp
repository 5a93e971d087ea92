// North's demo campaign in the game's own picture and trace: started as the campaign selection
// starts it, it opens its briefing on the mission screen; Start plays the cut-scene with its
// subtitles, after which the campaign plays the duel, North through its interface, and asks for
// the world map; the mission button below the compass opens the world map, whose list offers the
// duel and the skirmish, and a click on the duel's row shows its description and puts the ring
// on its marker. The pointer is placed by the console frame by frame, at the 1024 x 768 window's
// pixels, and taken off the panel after its click. With the duel won, the skirmish chosen there
// is ended on the mission button, and the credits roll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "support/sanitized_runs.h"
#include "support/source_tree.h"

namespace {

using testing_support::RgbImage;

class DemoCampaignTest : public testing_support::DemoFramesTest {
 protected:
  DemoCampaignTest() { videos = true; }
};

// The campaign's start opens its briefing on the mission screen, whose Start ("To the front") is
// at the 1024 x 768 window's pixels 360, 688. The frame rate is capped, so the three seconds of
// the cut-scene outlast the frames before its Esc.
constexpr const char* kCampaignStart =
    "ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\nPauseGame 1\nStartCampaign North\\DemoCampaign 0\n"
    "MaxFrameRate 30\nAtFrame 3 PointerMove 360, 688\nAtFrame 6 PointerClick 0\n";

// The position of each line in the trace, in the order given; npos from the first one missing
// or out of order.
size_t AfterEachOther(const std::string& trace, std::initializer_list<const char*> lines) {
  size_t at = 0;
  for (const char* line : lines) {
    at = trace.find(line, at);
    if (at == std::string::npos) return at;
  }
  return at;
}

TEST_F(DemoCampaignTest, TheBriefingLeadsToTheCutsceneWithSubtitlesThenToTheDuel) {
  Frames(std::string(kCampaignStart) + "QuitAfterFrames 150\n", {});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(AfterEachOther(trace, {"Mission screen shown: North's river front, 2 missions.", "First hold the bridge",
                                   "Campaign North\\DemoCampaign started: 1", "Cut-scene cutscene01 with 2 subtitles",
                                   "Subtitle 1 shown", "Subtitle 2 shown", "Briefing shown"}),
            std::string::npos)
      << trace;
}

// After the cut-scene's Esc the duel starts and shows its briefing, which Enter closes once the
// paused game has run its opening. The compass square is a tenth of the 768 pixels at the main
// view's top right; the button the square below it. The duel's row is the mission list's first,
// right of the panel's middle.
constexpr const char* kWorldMapSteps =
    "CaptureWidth 640\nCaptureHeight 480\nCaptureFrames 165\nQuitAfterFrames 169\n"
    "AtFrame 20 PressKey 27\nAtFrame 40 PauseGame 1\nAtFrame 41 RunTicks 45\nAtFrame 45 PressKey 13\n"
    "AtFrame 65 PointerMove 986, 114\nAtFrame 80 PointerClick 0\n"
    "AtFrame 95 PointerMove 600, 568\nAtFrame 110 PointerClick 0\nAtFrame 125 PointerMove 980, 300\n";

TEST_F(DemoCampaignTest, TheMissionButtonOpensTheWorldMapWithBothMissions) {
  const std::vector<RgbImage> frames = Frames(std::string(kCampaignStart) + kWorldMapSteps, {75, 160});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_NE(AfterEachOther(trace, {"Campaign North\\DemoCampaign started: 1", "Cut-scene cutscene01", "Briefing shown"}),
            std::string::npos)
      << "the campaign started the duel after its cut-scene\n" << trace;
  ASSERT_GT(frames[1].width, 0u) << trace;
  // The console's lines, below the mission goal's row, leave by the clock, which the frames do
  // not keep.
  EXPECT_TRUE(testing_support::MatchesGoldenMasked(
      testing_support::SourceTreePath("tests/app/goldens/demo_mission_button.png"), frames[0], {{0, 28, 280, 148}}));
  EXPECT_TRUE(Matches("demo_world_map.png", frames[1]));
}

// The duel won first: after its briefing the debug command kills South's vehicles under the
// camera and its end comes 100 ticks after the message, which Enter closes. The player's pause,
// asked while the briefing stood, holds to the end, so each tick is run by the script. The
// mission button then opens the world map, whose only row is now the skirmish (the duel done is
// off the map) and whose "Choose mission" button asks for it, which the next tick starts; the
// skirmish's first tick lets the person end it, so the button offers the end,
// Enter takes the question's Yes, and with both missions done the credits roll. The campaign
// says each won mission in its briefings' voice.
constexpr const char* kSkirmishEndSteps =
    "TraceSounds 1\nCaptureWidth 640\nCaptureHeight 480\nCaptureFrames 295\nQuitAfterFrames 300\n"
    "AtFrame 20 PressKey 27\nAtFrame 40 PauseGame 1\nAtFrame 41 RunTicks 45\nAtFrame 45 PressKey 13\n"
    "AtFrame 46 EnableDebugCommands\nAtFrame 47 SetCamera 54,46,40,0,40\nAtFrame 48 KillEnemiesNearCamera\n"
    "AtFrame 49 RunTicks 5\nAtFrame 55 PressKey 13\nAtFrame 60 RunTicks 110\n"
    "AtFrame 85 PointerMove 986, 100\nAtFrame 100 PointerClick 0\n"
    "AtFrame 165 PointerMove 600, 568\nAtFrame 175 PointerClick 0\n"
    "AtFrame 185 PointerMove 512, 704\nAtFrame 195 PointerClick 0\nAtFrame 205 RunTicks 5\nAtFrame 215 RunTicks 5\n"
    "AtFrame 225 PointerMove 986, 100\nAtFrame 240 PointerClick 0\nAtFrame 280 PressKey 13\nAtFrame 285 RunTicks 5\n";

TEST_F(DemoCampaignTest, TheSkirmishEndedOnTheMissionButtonRollsTheCredits) {
  // The whole road's clicks come at fixed frames while its duel's end comes at a tick: the
  // sanitized game's frames, several times slower, fall out of step with its ticks and the run
  // outlasts its limit. The plain build plays it; the sanitized one runs the road's first half
  // (the tests above) and the in-process campaign tests.
  if (testing_support::kSanitizedRun) GTEST_SKIP() << "frames and ticks out of step in the sanitized game";
  const std::vector<RgbImage> frames = Frames(std::string(kCampaignStart) + kSkirmishEndSteps, {290});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(AfterEachOther(trace, {"Campaign North\\DemoCampaign started: 1", "KillEnemiesNearCamera() -> 1",
                                   "Sound started: voice campaign\\mission_done.wav",
                                   "Credits rolling over credits"}),
            std::string::npos)
      << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  // The skirmish's world under the end question, the button's tooltip beside it.
  EXPECT_TRUE(testing_support::MatchesGoldenMasked(
      testing_support::SourceTreePath("tests/app/goldens/demo_skirmish_end_question.png"), frames[0],
      {{0, 28, 280, 148}}));
}

}  // namespace
