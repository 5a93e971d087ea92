// SPDX-License-Identifier: GPL-3.0-or-later
// The console's hand on controls named by dialog and id, in the game binary on the demo data:
// the press goes to the control's place and travels the mouse's route from there, typed text
// reaches the field the click focused, a combo box's list opens under the click before its row
// is taken, a sliding panel's button is reached once the panel stands, a control a dialog does
// not have is reported and skipped, and WaitTrace holds the steps after it until the line it
// names is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/source_tree.h"

namespace {

// The player menu, its name field typed into and Enter: the main menu, after whose line the
// next step waits; Skirmish: the setup page.
constexpr char kToTheSetupPage[] =
    "WaitTrace Front-end screen 0000\n"
    "TypeInto Dialog0000 1241 Anna\nPressKey 13\n"
    "WaitTrace Front-end screen 0001\n"
    "ClickControl Dialog0001 3\n"
    "WaitTrace Front-end screen 0003\n";

struct ControlCase {
  const char* name;
  std::string script;
  // Lines the trace must hold in this order.
  std::vector<std::string> lines;
  friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
};

// The position of each line after the one before it; npos for the first one missing.
size_t FirstMissing(const std::string& trace, const std::vector<std::string>& lines, size_t* index) {
  size_t at = 0;
  for (*index = 0; *index < lines.size(); ++*index) {
    at = trace.find(lines[*index], at);
    if (at == std::string::npos) return at;
    at += lines[*index].size();
  }
  return 0;
}

class ControlConsoleTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlConsoleTest, TheStepsReachTheNamedControlsInTheirTurn) {
  const ControlCase& c = GetParam();
  testing_support::Installation installation;
  installation.SkipIntro();
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("user.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
          testing_support::RegEscape(installation.folder.Game("data") + "/>;" + installation.folder.Game("out") + "/>") +
          "\"\n");
  // A guard, should a step never come: the frames of a minute at the capped rate.
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 10000\n" + c.script + "AfterInput Quit\n");
  const testing_support::ChildRun child = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {}, installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
  size_t missing = 0;
  EXPECT_EQ(FirstMissing(trace, c.lines, &missing), 0u) << "missing: " << c.lines[missing] << "\n" << trace;
}

const ControlCase kControlCases[] = {
    // The field clicked took the keyboard: the profile typed is made. The aim waits for the
    // line itself (at a line's start), not for the console's echo of the WaitTrace that names it.
    {"TypedIntoTheFocusedField",
     kToTheSetupPage,
     {"\nFront-end screen 0000", "Waited for Front-end screen 0000", "Aimed at control 1241 of Dialog0000",
      "Typed Anna", "Player profile Players\\Anna\\UserInfo.dat created: 1", "Front-end screen 0001",
      "Waited for Front-end screen 0001", "Aimed at control 3 of Dialog0001", "Front-end screen 0003"}},
    // The second row's player box: its drop button clicked opens the list, whose row is aimed at
    // only once the click has opened it through the mouse's route.
    {"ComboRowAfterItsListOpened",
     std::string(kToTheSetupPage) + "ChooseItem Dialog0003 1326 1\nChooseItem Dialog0003 1343 1\nClickControl Dialog0003 26\n"
                                    "WaitTrace has declared you an enemy\n",
     {"Aimed at control 1326 of Dialog0003", "Aimed at row 1 of control 1326 of Dialog0003",
      "Aimed at row 1 of control 1343 of Dialog0003", "Aimed at control 26 of Dialog0003",
      "Loading screen over", "has declared you an enemy", "Waited for has declared you an enemy"}},
    // A control the dialog lacks, and a row of a button: said, skipped, and the script goes on.
    {"MissingControlSaidAndSkipped",
     "WaitTrace Front-end screen 0000\nClickControl Dialog0000 999\nChooseItem Dialog0000 1 0\n"
     "TypeInto Dialog0000 1241 Bo\nPressKey 13\nWaitTrace Front-end screen 0001\n",
     {"Control 999 of Dialog0000: dialog Dialog0000 has no control 999",
      "Control 1 of Dialog0000: control 1 of dialog Dialog0000 has no rows", "Typed Bo",
      "Player profile Players\\Bo\\UserInfo.dat created: 1", "Waited for Front-end screen 0001"}},
    // Windows no template makes, by the names scripts give them: the bar's Map button slides the
    // mini-map in, a dialog of the sliding kind, whose button is aimed at once it stands still.
    {"SlidingPanelAimedOnceItStands",
     "ShowMiniMapAtStart 0\nStartGame DemoDuel\nWaitTrace Briefing shown\nPressKey 13\n"
     "WaitTrace Camera flight ended\nClickControl InterfaceBar 8448\nClickControl MiniMap 8487\n"
     "WaitTrace Mini-map mode\n",
     {"Aimed at control 8448 of InterfaceBar", "The mini-map slid in", "Aimed at control 8487 of MiniMap",
      "Mini-map mode 8487: display flags", "Waited for Mini-map mode"}},
    // A line a command of the script wrote as it ran, before the wait was reached, still meets it.
    {"WaitMetByALineTheScriptWroteBefore",
     "StartEditor\nWaitTrace Editor started:\n",
     {"Editor started: 1", "Waited for Editor started:"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ControlConsoleTest, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

}  // namespace
