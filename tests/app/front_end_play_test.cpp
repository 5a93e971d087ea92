// The demo played from the front end as a person plays it, in the game binary with its own
// picture drawn offscreen: the intro, a new player typed in the player menu, the main menu, the
// skirmish setup with the demo's computer player, the duel saved through the bar's Game menu
// (the save loaded and saved twice more), ended with End and Yes, the statistics shown after
// their count-up, and Esc back to the setup page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"
#include "app/saved_game_body.h"

namespace {

bool PlayTraceHas(const std::string& trace, const std::string& line) { return trace.find(line) != std::string::npos; }

// Window points are the 640 x 480 goldens' scaled by 1.6 to the 1024 x 768 window: the main
// menu's Skirmish button, the setup page's second row with "Demo AI" and "South" picked from
// its lists, and Start, as the setup page's own test takes them. In the game the bar's Game
// strip (784, 749) opens its menu, whose Save (754, 648) and End (754, 725) are taken as the
// menu tests take them, and Yes of the end question (453, 408). The game is paused at its
// start so that the statistics count the same 1,200 ticks in every run; the count-up runs on
// the front end's clock for two seconds, ten times as fast here, and 80 frames at the capped
// rate of 160 a second outlast it.
constexpr char kScript[] =
    "FixedSaveStamps 1\nFrontEndClockScale 10\nCaptureWidth 640\nCaptureHeight 480\nWaitFrames 5\n"
    // The player menu: a new player typed in, Enter; the main menu.
    "ClickAt 248,454\nWaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\nWaitFrames 10\n"
    // The pointer back at the window's middle, where the main menu's golden has it.
    "AfterInput PointerMove 512, 384\nWaitFrames 2\nAfterInput CaptureFrames 2\nWaitFrames 4\n"
    // Skirmish; Anna's race, North, rather than a random one; the computer player of the second
    // row, its race; Start.
    "ClickAt 248,365\nWaitFrames 10\nClickAt 946,221\nWaitFrames 3\nClickAt 848,283\nWaitFrames 3\n"
    "ClickAt 778,259\nWaitFrames 3\nClickAt 656,322\nWaitFrames 3\n"
    "ClickAt 946,259\nWaitFrames 3\nClickAt 848,347\nWaitFrames 3\n"
    "ClickAt 274,581\nWaitFrames 10\n"
    "AfterInput PauseGame 1\nAfterInput RunTicks 1200\nWaitFrames 10\n"
    // Game, Save, Enter: the proposed title.
    "AfterInput PointerMove 784, 749\nWaitFrames 2\nAfterInput PointerClick 0\nWaitFrames 20\nAfterInput PointerMove 754, 648\nWaitFrames 2\nAfterInput PointerClick 0\nWaitFrames 20\nPressKey 13\nWaitFrames 20\n"
    // That save loaded, saved at once, loaded and saved again (the menu's Load dialog has its own
    // test: its place here follows the panels, which change as the game goes).
    "AfterInput LoadGame Players\\Anna\\Skirmish\\000000.sav\nAfterInput SaveGame Save\\loaded.sav Duel at the bridge 1 min 00 s\n"
    "AfterInput LoadGame Save\\loaded.sav\nAfterInput SaveGame Save\\again.sav Duel at the bridge 1 min 00 s\nWaitFrames 5\n"
    // Game, End, Yes; the statistics after their count-up, under the box that tells Anna she
    // gave the game up.
    "AfterInput PointerMove 784, 749\nWaitFrames 2\nAfterInput PointerClick 0\nWaitFrames 20\nAfterInput PointerMove 754, 725\nWaitFrames 2\nAfterInput PointerClick 0\nWaitFrames 20\nAfterInput PointerMove 453, 408\nWaitFrames 2\nAfterInput PointerClick 0\nWaitFrames 80\n"
    "AfterInput CaptureFrames 1\nWaitFrames 3\n"
    // Enter closes the box; Esc: the setup page.
    "PressKey 13\nWaitFrames 10\nPressKey 27\nWaitFrames 10\nAfterInput QuitAfterFrames 1\n";

TEST(FrontEndPlayTest, FromTheNewPlayerToTheStatisticsAndBackToTheSetupPage) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, /*introVideo=*/true)) << error;
  // The intro plays first, as in every game that shows it on start.
  // The profiles are written to the output folder, which the data path searches as well.
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  installation.WriteDataFile("autoexec.con", kScript);
  const testing_support::ChildRun child = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"},
      installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
  if (!PlayTraceHas(trace, "Graphics device: gl,")) {
    if (testing_support::InCi()) ADD_FAILURE() << "no GL device in CI:\n" << trace;
    GTEST_SKIP() << "no GL device:\n" << trace;
  }
  for (size_t at = trace.find("DEBUGSTAT"); at != std::string::npos; at = trace.find("DEBUGSTAT", at + 1)) std::printf("%s\n", trace.substr(at, 40).c_str());
  EXPECT_FALSE(PlayTraceHas(trace, "translate")) << "every text shown is translated:\n" << trace;
  // The intro: its video opened and drawn picture by picture to its end, before the player menu.
  const size_t intro = trace.find("Intro video video\\intro0.kvq: 640 x 256");
  ASSERT_NE(intro, std::string::npos) << trace;
  unsigned long long introPictures = 0;
  const size_t ended = trace.find("Intro video ended after ", intro);
  ASSERT_NE(ended, std::string::npos) << trace;
  EXPECT_EQ(std::sscanf(trace.c_str() + ended, "Intro video ended after %llu pictures", &introPictures), 1);
  EXPECT_GE(introPictures, 100u) << "the demo intro's 100 pictures";
  EXPECT_LT(ended, trace.find("Front-end screen 0000")) << trace;

  EXPECT_TRUE(std::filesystem::exists(installation.folder.Host("out/Players/Anna/UserInfo.dat"))) << trace;
  // "MainMenuDef.dat" places the main menu's video at (506, 320, 634, 410) of 640 x 480.
  const testing_support::RgbImage menu =
      testing_support::ReadCapturedFrame(fixture::ReadHostFile(installation.folder.Host("out/AVI_0000_0001.bmp")));
  ASSERT_GT(menu.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGoldenMasked(
      testing_support::SourceTreePath("tests/app/goldens/front_end_main_menu.png"), menu, {{506, 320, 128, 90}}));

  EXPECT_TRUE(PlayTraceHas(trace, "RunTicks(1200) -> 1200")) << trace;
  EXPECT_TRUE(std::filesystem::exists(installation.folder.Host("out/Players/Anna/Skirmish/000000.sav"))) << trace;
  // That save loads; saved at once it holds the same game, but for the voices that no load
  // brings back; loaded and saved again, it writes the same file: what a save holds follows the
  // game alone (not how often it was drawn).
  for (const char* line : {"Loaded Players\\Anna\\Skirmish\\000000.sav: 1", "Saved Save\\loaded.sav: 1",
                           "Loaded Save\\loaded.sav: 1", "Saved Save\\again.sav: 1"})
    EXPECT_TRUE(PlayTraceHas(trace, line)) << line << ":\n" << trace;
  const std::vector<u8> loadedSave = fixture::ReadHostFile(installation.folder.Host("out/Save/loaded.sav"));
  ASSERT_FALSE(loadedSave.empty());
  const std::vector<u8> menuBody = testing_support::SavedGameBody(
      fixture::ReadHostFile(installation.folder.Host("out/Players/Anna/Skirmish/000000.sav")));
  const std::vector<u8> loadedBody = testing_support::SavedGameBody(loadedSave);
  ASSERT_FALSE(menuBody.empty());
  EXPECT_TRUE(loadedBody == menuBody || testing_support::DiffersOnlyInTheSoundSection(menuBody, loadedBody))
      << "the save after the load holds another game";
  EXPECT_EQ(fixture::ReadHostFile(installation.folder.Host("out/Save/again.sav")), loadedSave);

  // Yes ends the game through the menu: the front end opens on the statistics screen.
  const size_t yes = trace.find("PointerMove(\"453, 408\") -> 1");
  ASSERT_NE(yes, std::string::npos) << trace;
  EXPECT_NE(trace.find("Front-end screen 0009", yes), std::string::npos) << trace;
  const testing_support::RgbImage statistics =
      testing_support::ReadCapturedFrame(fixture::ReadHostFile(installation.folder.Host("out/AVI_0001_0000.bmp")));
  ASSERT_GT(statistics.width, 0u) << trace;
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/app/goldens/front_end_play_statistics.png"), statistics));
  // Esc: the setup page once more.
  const size_t escape = trace.rfind("Key 0x1B pressed");
  ASSERT_NE(escape, std::string::npos) << trace;
  EXPECT_TRUE(trace.find("Front-end screen 0003", escape) != std::string::npos) << trace;
}

}  // namespace
