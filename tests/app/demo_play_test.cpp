// The series' end: the demo duel played from its start as a person would, through the console's
// scripted keys and clicks reaching the game's window, drawn by the GL device offscreen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"
#include "platform/types.h"
#include "support/gl_device_fixture.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/sanitized_runs.h"
#include "support/demo_data_install.h"
#include "support/source_tree.h"
#include "support/wd_archive_writer.h"

namespace {

bool HasLine(const std::string& trace, const std::string& line) { return trace.find(line) != std::string::npos; }

// The hit points the summary's last line says were lost.
long long HitPointsLost(const std::string& trace) {
  const size_t at = trace.rfind(": hit points lost ");
  long long lost = 0;
  if (at == std::string::npos || std::sscanf(trace.c_str() + at, ": hit points lost %lld", &lost) != 1) return 0;
  return lost;
}

// The briefing opens paused at 3/3 and Enter closes it. A click on North's first tank selects
// it, a frame drawn around both tanks selects the two; with the view over the ground east of the
// bridge a click at its cell (52, 46) sends both there. Keypad + twice brings the rate to 30 with
// its message. A click on the mini-map, shown from the start, sends the selection to the cell it
// shows, (58, 47); the bar's Map button slides the map out (the slide takes its time, hence the
// wait), so that its blinking sign stays out of the last frame. 2,000 ticks later the summary
// shows North having moved and hit points lost; Pause twice then resumes the game the console
// paused and pauses it again, after the last frame, which the resumed frames' ticks would change
// from run to run. The frames at the briefing and at the end are the goldens'.
TEST(DemoPlayTest, TheDuelPlayedByKeysAndClicksFromItsBriefingToTick2000) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, /*introVideo=*/true)) << error;
  installation.SkipIntro();
  installation.WriteDataFile(
      "autoexec.con",
      // The view distance follows the frame rate, which is the machine's: held at its start.
      "ViewDistanceMin 50\nViewDistanceMax 50\n"
      "PauseGame 1\nStartGame DemoDuel -\nRunTicks 1\nSetCamera 38,41,30,0,40\n"
      "CaptureWidth 640\nCaptureHeight 480\nQuitAfterFrames 3000\n"
      // The briefing, then Enter.
      "WaitFrames 2\nAfterInput CaptureFrames 1\nWaitFrames 3\nPressKey 13\nWaitFrames 2\n"
      // North's first tank, then a frame around both.
      "ClickAt 539,460\nWaitFrames 2\nDragFrame 440,400,660,720\nWaitFrames 2\n"
      // The ground east of the bridge.
      "AfterInput SetCamera 52.5,46.5,20,0,40\nWaitFrames 2\nClickAt 512,355\nWaitFrames 2\n"
      // Keypad + twice.
      "PressKey 107\nPressKey 107\n"
      // A click on the mini-map, shown from the start; the bar's Map button slides it out.
      "ClickAt 140,574\nWaitFrames 2\nClickAt 40,744\n"
      // The last frame's view, early enough for the ground it shows to be ready by then.
      "AfterInput SetCamera 48,48,45,96,40\nWaitFrames 400\n"
      "AfterInput RunTicks 2000\nAfterInput GameSummary\nWaitFrames 2\n"
      "AfterInput CaptureFrames 16\nWaitFrames 20\n"
      // Pause twice.
      "PressKey 19\nWaitFrames 2\nPressKey 19\nWaitFrames 2\nAfterInput Quit\n");
  const testing_support::ChildRun run = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"},
      installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  EXPECT_FALSE(HasLine(trace, "translate")) << "every text shown is translated:\n" << trace;
  if (!HasLine(trace, "Graphics device: gl,")) {
    if (testing_support::InCi()) ADD_FAILURE() << "no GL device in CI:\n" << trace;
    GTEST_SKIP() << "no GL device:\n" << trace;
  }
  for (const char* line : {"Briefing shown: page 3 of 3", "Key 0xD pressed", "Selected 1 objects", "Selected 2 objects",
                           "at 52, 46 for 2 objects", "Tick rate 30", "Game paused", "Game resumed",
                           "at 58, 47 from the map for 2 objects", "RunTicks(2000) -> 2000", "moved player 0:"})
    EXPECT_TRUE(HasLine(trace, line)) << line << ":\n" << trace;
  EXPECT_GT(HitPointsLost(trace), 0) << trace;
  const struct {
    const char* frame;
    const char* golden;
    std::vector<testing_support::PixelRect> masked;
    bool sanitizedToo;
  } frames[] = {{"out/AVI_0000_0000.bmp", "tests/app/goldens/demo_play_briefing.png", {}, true},
                // The console's lines leave by the clock, which the frames do not keep; so do the
                // panel's turning portrait and the last burst's fade by the bridge, which a
                // sanitized run, several times slower, shows at another moment.
                {"out/AVI_0001_0015.bmp", "tests/app/goldens/demo_play_end.png",
                 {{0, 40, 400, 130}, {0, 398, 56, 40}, {430, 322, 40, 36}}, true}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.golden);
    if (testing_support::kSanitizedRun && !f.sanitizedToo) continue;
    const testing_support::RgbImage image =
        testing_support::ReadCapturedFrame(fixture::ReadHostFile(installation.folder.Host(f.frame)));
    ASSERT_GT(image.width, 0u) << trace;
    EXPECT_TRUE(testing_support::MatchesGoldenMasked(testing_support::SourceTreePath(f.golden), image, f.masked));
  }
}

}  // namespace
