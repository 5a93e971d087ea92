// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu's Videos and the list's Play clicked as a player clicks them, in the game binary
// on the demo data: the campaign's cut-scene, once watched, plays again from the list, and a click
// on the playing video reaches its screen once and leaves it playing until Esc ends it. A screen
// that answered itself for the point under the mouse sent each click back to itself for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/temp_folder.h"

namespace {

using testing_support::Installation;

// The campaign's briefing Start (the window's 360, 688) plays its cut-scene, watched from then
// on; Esc ends it.
constexpr char kWatchTheCutscene[] =
    "PauseGame 1\nStartCampaign North\\DemoCampaign 0\nMaxFrameRate 30\n"
    "AtFrame 3 PointerMove 360, 688\nAtFrame 6 PointerClick 0\nAtFrame 20 PressKey 27\nAtFrame 40 Quit\n";
// The main menu's Videos, the list's Play, a click in the middle of the playing video, Esc.
constexpr char kPlayItAgain[] =
    "WaitFrames 5\nClickAt 278,620\nWaitFrames 10\nClickAt 275,581\nWaitFrames 10\nClickAt 512,384\nWaitFrames 10\n"
    "PressKey 27\nWaitFrames 10\nAfterInput QuitAfterFrames 1\n";

TEST(WatchedVideoPlayTest, PlayClickedOnTheVideosListPlaysTheCutsceneAndAClickLeavesItPlaying) {
  Installation installation;
  std::string error;
  // With the videos, the cut-scene's among them.
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error, /*introVideo=*/true)) << error;
  installation.SkipIntro();
  // The profile is written to the output folder, which the data path searches as well.
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  const std::vector<std::string> environment = {"ORVANTA_VIDEO=headless", "ORVANTA_AUDIO=headless"};
  const std::string game = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);
  installation.WriteDataFile("autoexec.con", kWatchTheCutscene);
  testing_support::ChildRun run =
      testing_support::RunChild(game, {"-player", "Anna"}, environment, installation.folder.Host("output.txt"));
  std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  ASSERT_NE(trace.find("Cut-scene cutscene01 with 2 subtitles"), std::string::npos) << trace;

  std::remove(installation.TracePath().c_str());
  installation.WriteDataFile("autoexec.con", kPlayItAgain);
  run = testing_support::RunChild(game, {"-player", "Anna"}, environment, installation.folder.Host("output.txt"));
  trace = testing_support::TempFolder::ReadText(installation.TracePath());
  ASSERT_TRUE(run.exited && run.exitCode == 0) << "the click on the video:\n" << run.output << trace;
  const size_t list = trace.find("Front-end screen 0011");
  ASSERT_NE(list, std::string::npos) << "Videos opened the list:\n" << trace;
  const size_t playing = trace.find("Cut-scene cutscene01 with 2 subtitles", list);
  ASSERT_NE(playing, std::string::npos) << "Play played the watched cut-scene:\n" << trace;
  EXPECT_NE(trace.find("Front-end screen 0011", playing), std::string::npos) << "Esc went back to the list:\n" << trace;
  EXPECT_NE(trace.find("Shutdown complete", playing), std::string::npos) << trace;
}

}  // namespace
