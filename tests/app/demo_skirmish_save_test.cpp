// SPDX-License-Identifier: GPL-3.0-or-later
// A skirmish started from the setup page with a start money other than the default, saved through
// the bar's Game menu at a tick chosen at random while the computer player's purchases are under
// way, then loaded through the Game menu and, in a second run on the same installation, through
// the main menu's Load game. The loads give back every player's money, purchases in flight and
// objects, and the loaded games go on where the unsaved one stood at the same ticks. Only the
// trace's game summaries are compared, so the game runs on the null graphics device: the clicks
// travel through the same windows, and no frame is drawn that nobody looks at.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/installation_fixture.h"

namespace {

// The panels hidden; the player menu: a new player typed in. The main menu's Skirmish; on the
// setup page North for Anna and South for the computer player, whose kit it buys from the start;
// the start money opened on its button and 5,000 (the third row, where the page offers 3,000)
// chosen; Start.
constexpr const char* kToTheSkirmish =
    "ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\nFixedSaveStamps 1\nWaitFrames 5\nClickAt 248,454\n"
    "WaitFrames 3\nTypeText Anna\nWaitFrames 3\nPressKey 13\nWaitFrames 10\nClickAt 248,365\nWaitFrames 10\n"
    "ClickAt 946,221\nWaitFrames 3\nClickAt 848,283\nWaitFrames 3\nClickAt 946,259\nWaitFrames 3\n"
    "ClickAt 848,347\nWaitFrames 3\nClickAt 575,221\nWaitFrames 5\nClickAt 455,309\nWaitFrames 5\n"
    "ClickAt 274,581\nWaitFrames 10\nAfterInput PauseGame 1\n";
// The game's state 60 ticks on.
constexpr const char* kSixtyTicksOn = "AfterInput RunTicks 60\nAfterInput GameSummary\n";
// The bar's Game strip and its Save, whose proposed title Enter takes.
constexpr const char* kMenuSave =
    "ClickAt 784,749\nWaitFrames 6\nClickAt 754,648\nWaitFrames 10\nPressKey 13\nWaitFrames 10\n";
// Game, Load, the save's row and Load: the dialog stands in the middle of the view, which the
// panels, kept hidden, leave whole.
constexpr const char* kMenuLoad =
    "ClickAt 784,749\nWaitFrames 6\nClickAt 754,622\nWaitFrames 20\nClickAt 400,221\nWaitFrames 3\nClickAt 345,507\n"
    "WaitFrames 20\n";
// A second run on the same installation: Enter takes the player the player menu shows, the
// main menu's Load game, the save's row and Load.
constexpr const char* kMainMenuLoad =
    "ShowMiniMapAtStart 0\nShowObjectPanelAtStart 0\nWaitFrames 5\nPressKey 13\nWaitFrames 10\nClickAt 277,428\n"
    "WaitFrames 20\nClickAt 230,225\nWaitFrames 3\nClickAt 274,516\n";

// The lines of each game summary that tell the players' state: their objects, what they paid,
// their money and purchases in flight, and the tick.
std::vector<std::string> PlayerStates(const std::string& trace) {
  std::vector<std::string> summaries;
  std::string current;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const bool players = (line.rfind("objects ", 0) == 0 && line.find(" player ") != std::string::npos) ||
                         line.rfind("bought player ", 0) == 0 || line.rfind("money player ", 0) == 0;
    if (players) current += line + "\n";
    if (line.rfind("tick ", 0) == 0 && line.find("hit points lost") != std::string::npos) {
      summaries.push_back(current + line.substr(0, line.find(':')) + "\n");
      current.clear();
    }
  }
  return summaries;
}

TEST(DemoSkirmishSaveTest, BothLoadsGiveBackEveryPlayersMoneyPurchasesAndObjects) {
  // The computer player's purchases are under way from about 100 to 390 ticks after the start.
  std::random_device device;
  const u32 saveTick = std::uniform_int_distribution<u32>(110, 370)(device);
  SCOPED_TRACE("saved " + std::to_string(saveTick) + " ticks after the start");
  testing_support::PinInstalledFonts();
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  // The profiles are written to the output folder, which the data path searches as well.
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  const auto run = [&](const std::string& script) {
    installation.WriteDataFile("autoexec.con", script);
    const testing_support::ChildRun child = testing_support::RunChild(
        testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {"ORVANTA_GFX=null"},
        installation.folder.Host("output.txt"));
    const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
    EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
    return trace;
  };
  // The unsaved game after the save, tick by tick for 40 ticks, then 60 ticks after the save.
  std::string tickByTick;
  for (int i = 0; i < 40; ++i) tickByTick += "AfterInput RunTicks 1\nAfterInput GameSummary\n";
  const std::string trace =
      run(std::string(kToTheSkirmish) + "AfterInput RunTicks " + std::to_string(saveTick) +
          "\nAfterInput GameSummary\n" + kMenuSave + tickByTick + "AfterInput RunTicks 20\nAfterInput GameSummary\n" +
          kMenuLoad + "AfterInput GameSummary\n" + kSixtyTicksOn + "AfterInput QuitAfterFrames 1\n");
  ASSERT_NE(trace.find("Game saved."), std::string::npos) << trace;
  ASSERT_NE(trace.find("Loaded Players\\Anna\\Skirmish\\000000.sav"), std::string::npos) << trace;
  // Saved; 1 to 40 ticks on; 60 ticks on; loaded by the menu; 60 ticks on.
  const std::vector<std::string> states = PlayerStates(trace);
  ASSERT_EQ(states.size(), 44u) << trace;
  const std::vector<std::string> unsaved(states.begin(), states.begin() + 42);
  EXPECT_NE(states[0].find("money player 0: 5000 of "), std::string::npos) << states[0];
  const size_t computer = states[0].find("money player 1: ");
  ASSERT_NE(computer, std::string::npos) << states[0];
  const std::string computerLine = states[0].substr(computer, states[0].find('\n', computer) - computer);
  EXPECT_NE(computerLine.find(" purchases "), std::string::npos)
      << "the computer player's purchases in flight when saved:\n" << states[0];
  EXPECT_EQ(states[42], unsaved[0]) << "loaded by the Game menu";
  EXPECT_EQ(states[43], unsaved[41]) << "loaded by the Game menu, 60 ticks on";

  // The main menu's load runs on by itself until the pause that follows it: both states after it
  // are compared with the unsaved game's at the same tick.
  const std::string again = run(std::string(kMainMenuLoad) +
                                "AfterInput PauseGame 1\nAfterInput GameSummary\nAfterInput RunTicks 20\n"
                                "AfterInput GameSummary\nAfterInput QuitAfterFrames 1\n");
  const size_t mainMenuLoad = again.find("Loaded Players\\Anna\\Skirmish\\000000.sav");
  ASSERT_NE(mainMenuLoad, std::string::npos) << again;
  EXPECT_NE(again.rfind("Front-end screen 0002", mainMenuLoad), std::string::npos) << "loaded from the main menu";
  const std::vector<std::string> loaded = PlayerStates(again);
  ASSERT_EQ(loaded.size(), 2u) << again;
  const auto tickOf = [](const std::string& state) { return state.substr(state.rfind("tick ")); };
  size_t compared = 0;
  for (const std::string& state : loaded)
    for (const std::string& before : unsaved)
      if (tickOf(before) == tickOf(state)) {
        EXPECT_EQ(state, before) << "loaded by the main menu";
        ++compared;
      }
  EXPECT_EQ(compared, 2u) << "the main menu's load paused within 20 ticks of the save's:\n" << loaded[0];
}

}  // namespace
