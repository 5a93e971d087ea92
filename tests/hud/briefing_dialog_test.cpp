// The briefing and objectives dialog over its template and the mission host of the current
// world: the page it opens on and its paging, the pause it takes and gives back, what a script
// adds while it is open, the goals' markers and lines, the network game's ready notice and time
// limit; and the goal lines' breaking and justification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/mission_host.h"
#include "hud/briefing_dialog.h"
#include "hud/diplomacy_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/panel/panel_settings.h"
#include "hud/tabs/tab_bar.h"
#include "platform/clock.h"
#include "ui/tab_control.h"

namespace {

using namespace testing_support;

struct TBriefingShell : IInterfaceShell {
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    session->paused = pause;
    return true;
  }
  TWindowsSession* session = nullptr;
  std::vector<bool> pauses;
};

struct TBriefingSession : IOrderSession {
  bool IsSessionControlled() override { return controlled; }
  bool QueueLocalCommand(const u8* data, u32 length) override {
    queued.emplace_back(data, data + length);
    return true;
  }
  bool controlled = false;
  std::vector<std::vector<u8>> queued;
};

class BriefingDialogTest : public DiplomacyTest {
 protected:
  BriefingDialogTest() {
    shell.session = &session;
    ClearPendingBriefing();
    platform::SetSimulatedTickCount(1000);
  }
  ~BriefingDialogTest() override {
    if (CDialog* dialog = OpenBriefingDialog()) dialog->EndDialog(-1);
    ClearPendingBriefing();
    platform::ReleaseSimulatedTickCount();
  }
  CMissionScriptHost& Host() { return *level.missionHost; }
  void AddPage(const char16_t* text) {
    Host().wideTexts.Add(CWideString(text));
    Host().narrowTexts.Add(CNarrowString());
  }
  void AddGoal(const char16_t* text, u32 state, u32 enabled) {
    CMissionGoal goal;
    goal.text = text;
    goal.first = state;
    goal.second = enabled;
    Host().goals.Add(goal);
  }
  static CTabControl* Tabs(CDialog* dialog) { return dynamic_cast<CTabControl*>(dialog->GetItem(1367)); }
  static std::string PageText(CDialog* dialog, i32 id) {
    CTabControl* tabs = Tabs(dialog);
    return tabs && tabs->GetTabCount() > 0 ? Narrow(ItemText(tabs->GetPage(0), id)) : "";
  }
  // The goals tab's markers (their skin parts) and text lines.
  static std::vector<i32> Markers(CDialog* dialog, std::vector<std::string>* lines = nullptr) {
    std::vector<i32> parts;
    CTabControl* tabs = Tabs(dialog);
    if (!tabs || tabs->GetTabCount() < 2) return parts;
    CTabPage* goals = tabs->GetPage(1);
    for (i32 i = 0; i < goals->GetChildCount(); ++i) {
      auto* item = dynamic_cast<CControl*>(goals->GetChild(i));
      if (!item) continue;
      if (item->controlId == 0) parts.push_back(item->GetSkinPartId());
      if (item->controlId == 65535 && lines) lines->push_back(Narrow(*item->GetText()));
    }
    return parts;
  }

  TBriefingShell shell;
  TBriefingSession net;
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<IOrderSession> netSlot{orderSession, net};
};

TEST_F(BriefingDialogTest, ThreePagesOpenOnTheLastPageBackToTheFirstAndTheGameIsPausedMeanwhile) {
  AddPage(u"one");
  AddPage(u"two");
  AddPage(u"three");
  EXPECT_EQ(ShowBriefing(1), 1);
  // Held: the window stack lets an ended dialog go.
  CRefPtr<CDialog> held(OpenBriefingDialog());
  CDialog* dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(Tabs(dialog), nullptr);
  EXPECT_EQ(Tabs(dialog)->GetCurSel(), 0) << "the briefings tab";
  EXPECT_EQ(PageText(dialog, 1371), "3/3");
  EXPECT_EQ(PageText(dialog, 1370), "three");
  EXPECT_EQ(shell.pauses, (std::vector<bool>{true}));
  std::vector<std::string> counters;
  for (i32 i = 0; i < 3; ++i) {
    Send(dialog, kDialogCommand, 1369);
    counters.push_back(PageText(dialog, 1371) + " " + PageText(dialog, 1370));
  }
  EXPECT_EQ(counters, (std::vector<std::string>{"2/3 two", "1/3 one", "1/3 one"}));
  Send(dialog, kDialogCommand, 1368);
  EXPECT_EQ(PageText(dialog, 1371), "2/3");
  Send(dialog, kDialogKeyDown, 0, 13);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(BriefingFlags(), 0u);
  EXPECT_EQ(shell.pauses, (std::vector<bool>{true, false})) << "the dialog resumes what it paused";
  EXPECT_TRUE(net.queued.empty()) << "no ready notice outside a network game";
}

// The tab bar's tab-name tooltips would float over the briefing: they go while it is open and
// are built again when it closes.
TEST_F(BriefingDialogTest, TheTabBarsTooltipsGoWhileItIsOpenAndComeBackAfter) {
  CRefPtr<CTabBar> bar;
  bar.Attach(new CTabBar);
  MainPanelWindow.Reset(bar.Get());
  const u32 keptState = InterfaceState;
  InterfaceState |= kStateMainPanelShown;
  ShowTabNameTooltips = 1;
  bar->Create(UIRect{300, 200, 640, 480}, 1);
  const size_t tooltips = bar->tabTooltips.size();
  ASSERT_GT(tooltips, 0u);
  AddPage(u"one");
  EXPECT_EQ(ShowBriefing(1), 1);
  CRefPtr<CDialog> held(OpenBriefingDialog());
  ASSERT_NE(held.Get(), nullptr);
  EXPECT_TRUE(bar->tabTooltips.empty());
  Send(held.Get(), kDialogKeyDown, 0, 13);
  EXPECT_FALSE(held->IsOpen());
  EXPECT_EQ(bar->tabTooltips.size(), tooltips);
  MainPanelWindow.Release();
  bar->EndDialog(-1);
  InterfaceState = keptState;
}

TEST_F(BriefingDialogTest, AGamePausedByThePlayerStaysPausedAndTheGoalsTabOpensFirst) {
  session.paused = true;
  AddPage(u"one");
  ShowBriefing(0);
  // Held: the window stack lets an ended dialog go.
  CRefPtr<CDialog> held(OpenBriefingDialog());
  CDialog* dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(Tabs(dialog), nullptr);
  EXPECT_EQ(Tabs(dialog)->GetCurSel(), 1);
  Send(dialog, kDialogKeyDown, 0, 27);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_TRUE(shell.pauses.empty());
  EXPECT_TRUE(session.paused);
}

// The player's pause asked while the briefing holds the game paused is the player's: the
// briefing's close leaves the game paused, and only the player's resume lets it run.
TEST_F(BriefingDialogTest, APauseThePlayerAsksWhileItIsOpenOutlastsItsClose) {
  AddPage(u"one");
  ShowBriefing(1);
  CRefPtr<CDialog> held(OpenBriefingDialog());
  ASSERT_NE(held.Get(), nullptr);
  ASSERT_TRUE(session.paused);
  EXPECT_TRUE(PlayerPauseGame(1));
  Send(held.Get(), kDialogKeyDown, 0, 13);
  EXPECT_FALSE(held->IsOpen());
  EXPECT_EQ(shell.pauses, (std::vector<bool>{true}));
  EXPECT_TRUE(session.paused);
  EXPECT_TRUE(IsPauseShown());
  EXPECT_TRUE(PlayerPauseGame(0));
  EXPECT_FALSE(session.paused);
  EXPECT_EQ(shell.pauses, (std::vector<bool>{true, false}));
}

TEST_F(BriefingDialogTest, WhatAScriptAddsWhileItIsOpenShowsAtTheNextTimer) {
  AddPage(u"one");
  AddGoal(u"first", 0, 1);
  // The scripts' requests of one tick open one dialog, on the last page added.
  RequestBriefing(1);
  AddPage(u"two");
  RequestBriefing(1);
  EXPECT_EQ(OpenBriefingDialog(), nullptr) << "the frame opens it";
  ShowRequestedBriefing();
  // Held: the window stack lets an ended dialog go.
  CRefPtr<CDialog> held(OpenBriefingDialog());
  CDialog* dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(PageText(dialog, 1371), "2/2");
  EXPECT_EQ(Markers(dialog).size(), 1u);

  AddPage(u"three");
  AddGoal(u"second", 1, 1);
  RequestBriefing(1);
  ShowRequestedBriefing();
  EXPECT_EQ(OpenBriefingDialog(), dialog) << "no second dialog";
  EXPECT_EQ(PageText(dialog, 1371), "2/2");
  Send(dialog, kDialogTimer, 0);
  EXPECT_EQ(PageText(dialog, 1371), "2/3") << "the count grows; the page shown stays";
  EXPECT_EQ(PageText(dialog, 1370), "two");
  EXPECT_EQ(Markers(dialog), (std::vector<i32>{0, 0x100}));
  EXPECT_EQ(BriefingGoalLines(), 2);
}

TEST_F(BriefingDialogTest, GoalsShowTheirStatesMarkerAndOnlyEnabledGoalsTakeLines) {
  AddGoal(u"done", 1, 1);
  AddGoal(u"hidden", 2, 0);
  AddGoal(u"failed", 2, 1);
  AddGoal(u"open", 0, 1);
  ShowBriefing(0);
  // Held: the window stack lets an ended dialog go.
  CRefPtr<CDialog> held(OpenBriefingDialog());
  CDialog* dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> lines;
  EXPECT_EQ(Markers(dialog, &lines), (std::vector<i32>{0x100, 0x200, 0}));
  EXPECT_EQ(lines, (std::vector<std::string>{"done", "failed", "open"}));
  EXPECT_EQ(BriefingGoalLines(), 3);
  EXPECT_EQ(PageText(dialog, 1371), "0/0") << "no pages";
  Send(dialog, kDialogCommand, 1368);
  EXPECT_EQ(BriefingPage(), -1);
}

TEST_F(BriefingDialogTest, InANetworkGameClosingSaysReadyOnceAndAMinuteEndsIt) {
  net.controlled = true;
  AddPage(u"one");
  ShowBriefing(1);
  // Held: the window stack lets an ended dialog go.
  CRefPtr<CDialog> held(OpenBriefingDialog());
  CDialog* dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  platform::SetSimulatedTickCount(1000 + 60000);
  Send(dialog, kDialogTimer, 0);
  EXPECT_TRUE(dialog->IsOpen()) << "a minute, not more";
  platform::SetSimulatedTickCount(1000 + 60001);
  Send(dialog, kDialogTimer, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(net.queued, (std::vector<std::vector<u8>>{{0xFC}}));

  ShowBriefing(1);
  held.Reset(OpenBriefingDialog());
  dialog = held.Get();
  ASSERT_NE(dialog, nullptr);
  Send(dialog, kDialogCommand, 1);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(net.queued.size(), 2u);
}

TEST(GoalLines, JustificationSpreadsTheExtraSpacesOverTheGaps) {
  struct Case {
    i32 width;
    const char16_t* expected;
  };
  // "a b c d": 7 wide with advance 1, three gaps.
  const Case cases[] = {{7, u"a b c d"}, {8, u"a  b c d"}, {9, u"a  b  c d"}, {12, u"a   b  c   d"}};
  const CWideString text = u"a b c d";
  for (const Case& c : cases)
    EXPECT_EQ(JustifyGoalLine(text, 0, 7, 7, 3, c.width, 1), CWideString(c.expected)) << c.width;
  EXPECT_EQ(JustifyGoalLine(CWideString(u"word"), 0, 4, 4, 0, 20, 1), CWideString(u"word")) << "no gaps";
}

TEST(GoalLines, LinesBreakAtSpacesTagsHaveNoWidthAndLongWordsEnd) {
  CGoalLineMetrics metrics;
  auto lines = [&](const CWideString& text, i32 width) {
    std::vector<std::string> out;
    i32 pos = 0;
    while (pos >= 0 && out.size() < 1000) out.push_back(Narrow(NextGoalLine(text, pos, width, metrics)));
    return out;
  };
  EXPECT_EQ(lines(CWideString(u"<0xFF00FF00>ab cd<*>"), 4),
            (std::vector<std::string>{"<0xFF00FF00>ab", "cd<*>"}));
  EXPECT_EQ(lines(CWideString(u"<0xFF00FF00>ab cd<*>"), 8), (std::vector<std::string>{"<0xFF00FF00>ab cd<*>"}));
  EXPECT_EQ(lines(CWideString(u"aa bb cc"), 6), (std::vector<std::string>{"aa  bb", "cc"}));
  EXPECT_EQ(lines(CWideString(u"one\ntwo"), 20), (std::vector<std::string>{"one\ntwo"})) << "a line feed is no break";

  const CWideString word(std::u16string(200, u'x').c_str());
  const std::vector<std::string> cut = lines(word, 50);
  // Each piece stops short of the character that reaches the width.
  ASSERT_EQ(cut.size(), 5u) << "a 200-character word ends";
  EXPECT_EQ(cut[0], std::string(49, 'x'));
  EXPECT_EQ(cut[4], std::string(4, 'x'));
  metrics.fixedAdvance = 0;
  EXPECT_LE(lines(CWideString(u"a b"), 0).size(), 3u) << "no width at all still moves on";
}

}  // namespace
