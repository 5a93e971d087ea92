// The scripts' console text displays and toolbar slots: what a change rebuilds, the ids and
// rows of the displays, the status text that row 0 gives way to, colours by player slot or
// side colour, and the script arguments checked where they enter.
#include "hud/game_interface_console_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "core/trace_log.h"
#include "hud/interface_windows_fixture.h"
#include "hud/side_colours.h"
#include "platform/host_info.h"
#include "support/temp_folder.h"
#include "ui/control.h"

namespace {

using namespace testing_support;

class ConsoleTextsTest : public InterfaceWindowsTest {
 protected:
  ConsoleTextsTest() { LoadSkins(); }
  CControl* Display(i32 world, i32 index) {
    const i32 id = gameInterface->consoleLines[world][index].controlId;
    return id != -1 && StatusWindow ? static_cast<CControl*>(StatusWindow->GetItem(id)) : nullptr;
  }
  i32 IdOf(i32 world, i32 index) { return gameInterface->consoleLines[world][index].controlId; }
  bool Hidden(i32 world, i32 index) {
    CControl* control = Display(world, index);
    return control == nullptr || (control->controlState & kControlHidden) != 0;
  }
  static std::string Colour(u32 argb, const char* text) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "<0x%X>", argb);
    return std::string(tag) + text + "<*>";
  }
};

// The same text again neither rebuilds nor rewrites the control; a display with a control takes
// a new text in place. The first text of a display without one rebuilds every display, so the
// ids run from 8485 in world and list order.
TEST_F(ConsoleTextsTest, AFirstTextRenumbersEveryDisplayAndTheSameTextChangesNothing) {
  BuildWindows();
  const i32 a = gameInterface->AddConsoleTextDisplay(0, 0, 0, 50, 0);
  const i32 b = gameInterface->AddConsoleTextDisplay(1, 0, 0, 50, 0);
  const i32 c = gameInterface->AddConsoleTextDisplay(0, 1, 50, 50, 0);
  EXPECT_EQ(gameInterface->AddConsoleTextDisplay(7, 0, 0, 50, 0), -1);
  gameInterface->SetConsoleText(0, a, CWideString(u"first"));
  EXPECT_EQ((std::vector<i32>{IdOf(0, a), IdOf(0, c), IdOf(1, b)}), (std::vector<i32>{8485, 8486, 8487}));
  CControl* shown = Display(0, a);
  ASSERT_NE(shown, nullptr);
  shown->SetText(CWideString(u"marked"));
  gameInterface->SetConsoleText(0, a, CWideString(u"first"));
  EXPECT_EQ(Display(0, a), shown);
  EXPECT_EQ(Narrow(*shown->GetText()), "marked") << "an unchanged text is not written";
  gameInterface->SetConsoleText(1, b, CWideString(u"second"));
  EXPECT_EQ(IdOf(1, b), 8487) << "a display with a control keeps it";
  EXPECT_EQ(Narrow(*Display(1, b)->GetText()), "second");
  const i32 d = gameInterface->AddConsoleTextDisplay(0, 2, 0, 100, 0);
  gameInterface->SetConsoleText(0, d, CWideString(u"third"));
  EXPECT_EQ((std::vector<i32>{IdOf(0, a), IdOf(0, c), IdOf(0, d), IdOf(1, b)}),
            (std::vector<i32>{8485, 8486, 8487, 8488}));
  EXPECT_EQ(Narrow(*Display(0, a)->GetText()), "first");
  // A removed display leaves the others where they are; the last of a world frees its list.
  gameInterface->RemoveConsoleTextDisplay(1, b);
  EXPECT_EQ(gameInterface->consoleLines[1].GetSize(), 0);
  EXPECT_EQ(IdOf(0, d), 8487);
}

// Rows run down from the area's top edge: at the far side of the screen (arrangement 0) the
// block ends at the status window's top, so a higher row moves every row up a line; against
// the bar (arrangement 1) it starts at the window's top. Left and width are percentages.
TEST_F(ConsoleTextsTest, AHigherRowMovesTheBlockUpAtTheFarSide) {
  const i32 h = LineHeight();
  for (u32 arrangement : {0u, 1u}) {
    SCOPED_TRACE(arrangement);
    InterfaceState = arrangement;
    BuildWindows();
    gameInterface->ResetWorldState(0, 1);
    const i32 top = GetStatusWindowRect(nullptr).top;
    const i32 first = gameInterface->AddConsoleTextDisplay(0, 0, 25, 50, 0);
    gameInterface->SetConsoleText(0, first, CWideString(u"row 0"));
    ASSERT_NE(Display(0, first), nullptr);
    EXPECT_EQ(Display(0, first)->rect, (UIRect{160, arrangement ? top : top - h, 480, arrangement ? top + h : top}));
    const i32 second = gameInterface->AddConsoleTextDisplay(0, 2, 0, 100, 0);
    gameInterface->SetConsoleText(0, second, CWideString(u"row 2"));
    EXPECT_EQ(Display(0, first)->rect.top, arrangement ? top : top - 3 * h);
    EXPECT_EQ(Display(0, second)->rect.top, arrangement ? top + 2 * h : top - h);
    EXPECT_EQ(gameInterface->GetConsoleRowCount(), 3);
  }
}

// While the status line shows a text the current world's row-0 displays give way; other rows
// and other worlds' displays are not touched by it, and the other worlds' stay hidden.
TEST_F(ConsoleTextsTest, RowZeroGivesWayToTheStatusText) {
  BuildWindows();
  const i32 zero = gameInterface->AddConsoleTextDisplay(0, 0, 0, 50, 0);
  const i32 one = gameInterface->AddConsoleTextDisplay(0, 1, 0, 50, 0);
  const i32 elsewhere = gameInterface->AddConsoleTextDisplay(2, 1, 0, 50, 0);
  gameInterface->SetConsoleText(0, zero, CWideString(u"zero"));
  EXPECT_FALSE(Hidden(0, zero));
  EXPECT_FALSE(Hidden(0, one));
  EXPECT_TRUE(Hidden(2, elsewhere));
  gameInterface->OnStatusTextChanged(0);
  EXPECT_TRUE(Hidden(0, zero));
  EXPECT_FALSE(Hidden(0, one));
  gameInterface->RebuildConsoleLines();
  EXPECT_TRUE(Hidden(0, zero)) << "a rebuild keeps it hidden";
  gameInterface->OnStatusTextChanged(1);
  EXPECT_FALSE(Hidden(0, zero));
}

// A mission's displays go with its world's state, their controls with them: the next mission's
// status line must not keep the last one's goal. Another world's display stays.
TEST_F(ConsoleTextsTest, ClearingAWorldsStateTakesItsDisplaysOffTheStatusWindow) {
  BuildWindows();
  const i32 goal = gameInterface->AddConsoleTextDisplay(0, 1, 0, 100, 0);
  const i32 other = gameInterface->AddConsoleTextDisplay(1, 1, 0, 100, 0);
  gameInterface->SetConsoleText(0, goal, CWideString(u"Goal: hold the bridge"));
  gameInterface->SetConsoleText(1, other, CWideString(u"elsewhere"));
  const i32 goalId = IdOf(0, goal), otherId = IdOf(1, other);
  ASSERT_NE(StatusWindow->GetItem(goalId), nullptr);
  gameInterface->ResetWorldState(0, 1);
  EXPECT_EQ(gameInterface->consoleLines[0].GetSize(), 0);
  EXPECT_EQ(StatusWindow->GetItem(goalId), nullptr) << "the old goal's control stayed on the status line";
  ASSERT_EQ(gameInterface->consoleLines[1].GetSize(), 1);
  EXPECT_NE(StatusWindow->GetItem(otherId), nullptr);
  gameInterface->ResetWorldState(-1, 1);
  EXPECT_EQ(StatusWindow->GetItem(otherId), nullptr);
  EXPECT_EQ(gameInterface->GetConsoleRowCount(), 0);
}

// A coloured console text names a player slot: an existing slot's side colour (slot 1 sits at
// position 1), else the number as a side colour. A coloured toolbar text takes the colour index.
TEST_F(ConsoleTextsTest, ColouredTextsTakeTheSlotsSideColourOrTheNumber) {
  AddPlayer(5).globalPlayer->position = 9;
  BuildWindows();
  const i32 line = gameInterface->AddConsoleTextDisplay(0, 0, 0, 100, 0);
  const struct {
    i32 player;
    u32 colour;
  } cases[] = {{5, SideColour(9)}, {7, SideColour(7)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player);
    gameInterface->SetConsoleTextColor(0, line, c.player, CWideString(u"text"));
    EXPECT_EQ(Narrow(gameInterface->consoleLines[0][line].text), Colour(c.colour, "text"));
  }
  gameInterface->SetToolbarTextColored(0, 0, 5, CWideString(u"bar"));
  EXPECT_EQ(Narrow(gameInterface->toolbarTexts[0][0]), Colour(SideColour(5), "bar"));
}

// The toolbar slots reach the bar only for the player's own world and only while the mission
// hands them over; a script's slot 2 stores nothing and a colour 99 shows as side colour 3,
// each with a line in the trace log.
TEST_F(ConsoleTextsTest, ToolbarTextsReachTheBarOnlyForTheShownWorld) {
  TempFolder folder;
  CloseTraceLog();
  SetTraceLogFolder(folder.Game().c_str());
  session.mask = kMaskLabelByScripts;
  BuildWindows();
  ScriptSetToolbarText(1, 0, CWideString(u"other world"));
  EXPECT_EQ(Narrow(gameInterface->toolbarTexts[1][0]), "other world");
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), "");
  ScriptSetToolbarText(0, 0, CWideString(u"mine"));
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), "mine");
  ScriptSetToolbarTooltip(0, 0, CWideString(u"hint"));
  EXPECT_EQ(Narrow(GetBarTooltip(kBarWorldLabel)), "hint");
  ScriptSetToolbarText(0, 2, CWideString(u"nowhere"));
  ScriptSetToolbarTextColored(0, 1, 99, CWideString(u"money"));
  ScriptSetConsoleText(9, 0, CWideString(u"no world"));
  EXPECT_EQ(Narrow(gameInterface->toolbarTexts[0][1]), Colour(SideColour(3), "money"));
  EXPECT_EQ(ScriptAddConsoleTextDisplay(-1, 0, 0, 100, 0), -1);
  CloseTraceLog();
  SetTraceLogFolder(nullptr);
  const std::string log = TempFolder::ReadText(folder.Host(platform::ComputerName() + "-Trace.txt"));
  EXPECT_NE(log.find("toolbar slot 2"), std::string::npos) << log;
  EXPECT_NE(log.find("colour 99"), std::string::npos) << log;
  EXPECT_NE(log.find("world 9"), std::string::npos) << log;
}

// The scripts run on the logic thread: a display they add there is listed at once, but its text,
// a toolbar text and a removal reach the controls only when the frame applies them, in order.
TEST_F(ConsoleTextsTest, TextsTheScriptsSetOnAnotherThreadShowAtTheNextFrame) {
  session.mask = kMaskLabelByScripts;
  BuildWindows();
  i32 line = -1;
  std::thread logic([&line] {
    line = ScriptAddConsoleTextDisplay(0, 0, 0, 100, 0);
    ScriptSetConsoleText(0, line, CWideString(u"from the logic"));
    ScriptSetToolbarText(0, 0, CWideString(u"label"));
  });
  logic.join();
  ASSERT_EQ(line, 0);
  EXPECT_EQ(Display(0, line), nullptr) << "no control is made off the main thread";
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), "");
  RunQueuedScriptTexts();
  ASSERT_NE(Display(0, line), nullptr);
  EXPECT_EQ(Narrow(*Display(0, line)->GetText()), "from the logic");
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), "label");
  std::thread remover([line] { ScriptRemoveConsoleTextDisplay(0, line); });
  remover.join();
  EXPECT_NE(Display(0, line), nullptr);
  RunQueuedScriptTexts();
  EXPECT_EQ(gameInterface->consoleLines[0].GetSize(), 0);
}

}  // namespace
