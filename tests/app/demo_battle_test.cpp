// SPDX-License-Identifier: GPL-3.0-or-later
// The demo battle played from the setup page as a person plays it, in the game binary with the
// demo's computer player in the second row: three games in one run, each started with Start and
// ended through the console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"

namespace {

// What each game's summary says a player spent on units, in the order of the summaries.
std::vector<int> UnitsBought(const std::string& trace, const std::string& player) {
  std::vector<int> spent;
  const std::string summaryEnd = "GameSummary() -> 1";
  const std::string line = "bought " + player + ": units for ";
  size_t from = 0;
  for (size_t end = trace.find(summaryEnd); end != std::string::npos; end = trace.find(summaryEnd, end + 1)) {
    const size_t at = trace.rfind(line, end);
    spent.push_back(at != std::string::npos && at >= from ? std::atoi(trace.c_str() + at + line.size()) : 0);
    from = end;
  }
  return spent;
}

// The player menu's new player, Skirmish on the main menu (window points as the front-end
// play test takes them); then three times: Start on the setup page, 1,500 ticks, the summary,
// and the game ended, back on the setup page (Esc there closes whatever the end left open).
constexpr char kPointedToTheSetupPage[] =
    "FixedSaveStamps 1\nWaitFrames 5\nClickAt 248,454\nWaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\n"
    "WaitFrames 10\nClickAt 248,365\nWaitFrames 10\n";

std::string ThreeGames() {
  std::string script = kPointedToTheSetupPage;
  for (int game = 0; game < 3; ++game)
    script +=
        "ClickAt 274,581\nWaitFrames 10\nAfterInput PauseGame 1\nAfterInput RunTicks 1500\nAfterInput GameSummary\n"
        "AfterInput EndGame\nWaitFrames 20\nPressKey 27\nWaitFrames 20\n";
  return script + "AfterInput QuitAfterFrames 1\n";
}

std::string PlayedTrace(const std::string& script) {
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  EXPECT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  installation.WriteDataFile("autoexec.con", script);
  const testing_support::ChildRun child = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {}, installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
  return trace;
}

TEST(DemoBattleTest, TheComputerPlayerBuysInEveryGameOfARun) {
  const std::string trace = PlayedTrace(ThreeGames());
  const std::vector<int> spent = UnitsBought(trace, "player 1");
  ASSERT_EQ(spent.size(), 3u) << trace;
  for (size_t game = 0; game < spent.size(); ++game) EXPECT_GT(spent[game], 0) << "game " << game + 1 << "\n" << trace;
}

}  // namespace
