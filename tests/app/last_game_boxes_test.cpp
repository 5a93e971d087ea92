// SPDX-License-Identifier: GPL-3.0-or-later
// The duel won with its message box ("The Southern League has no units left") still open, and
// the next duel started from the statistics: the box belongs to the game it came from and is
// closed when the next game starts, instead of waiting beneath the front end and coming up
// again over the next game.
#include <gtest/gtest.h>

#include <string>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/temp_folder.h"

namespace {

using testing_support::Installation;

// Enter closes the briefing; the held game's South is wiped out by the debug commands, and the
// ticks run until the duel's script has said so and ended the game, the box unanswered. The
// statistics then start the next duel.
constexpr char kWonDuelThenAnother[] =
    "StartGame DemoDuel\nWaitFrames 3\nPressKey 13\nWaitFrames 3\n"
    "AfterInput PauseGame 1\nAfterInput EnableDebugCommands 1\nAfterInput KillVisibleEnemies\n"
    "AfterInput RunTicks 20\nAfterInput KillVisibleEnemies\nAfterInput RunTicks 140\nWaitFrames 30\n"
    "AfterInput StartGame DemoDuel\nWaitFrames 5\nAfterInput QuitAfterFrames 1\n";

TEST(LastGameBoxesTest, TheNextGameClosesTheMessageBoxTheLastGameLeftOpen) {
  Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  installation.WriteDataFile("autoexec.con", kWonDuelThenAnother);
  const testing_support::ChildRun run =
      testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
                                {"ORVANTA_VIDEO=headless", "ORVANTA_AUDIO=headless"}, installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  const size_t won = trace.find("Statistics over Interface\\DuelEnd.tex, mission won");
  ASSERT_NE(won, std::string::npos) << "the first duel was won:\n" << trace;
  const size_t closed = trace.find("Message boxes of the last game closed: 1", won);
  const size_t next = trace.find("Started Levels\\DemoDuel.mis: 1", won);
  ASSERT_NE(next, std::string::npos) << "the second duel started:\n" << trace;
  EXPECT_LT(closed, next) << "the box of the first duel was closed as the second started:\n" << trace;
}

}  // namespace
