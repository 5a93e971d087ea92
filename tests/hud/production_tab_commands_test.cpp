// The production tab bar's keys on a tab bar of recording pages: a tab chosen by number only
// when its page lists items, the old and the new page told first; stepping past empty tabs and
// round both ends, and no change when every tab is empty; a line of scrolling on the current
// page; nothing at all while the main panel is another window or the bar has no tabs yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/command_dispatcher_fixture.h"
#include "hud/interface_windows.h"
#include "hud/tabs/tab_bar.h"
#include "ui/skin.h"

namespace {

using namespace testing_support;

class TRecordingPage : public CProductionTab {
 public:
  TRecordingPage(i32 tab, i32 count, std::vector<std::string>& journal) : tab_(tab), items(count), log(journal) {}
  i32 GetItemCount() override { return items; }
  void OnTabChange(i32 wasCurrent, i32 isNew) override {
    log.push_back(std::to_string(tab_) + (wasCurrent ? " leaves" : "") + (isNew ? " enters" : ""));
  }
  void ScrollBack(i32 page) override { log.push_back(std::to_string(tab_) + " back " + std::to_string(page)); }
  void ScrollForward(i32 page) override { log.push_back(std::to_string(tab_) + " forward " + std::to_string(page)); }

  i32 tab_;
  i32 items;
  std::vector<std::string>& log;
};

class ProductionTabCommandsTest : public CommandDispatcherTest {
 protected:
  ProductionTabCommandsTest() {
    headerSkin.fixedWidth = 30;
    headerSkin.fixedHeight = 20;
    headerSkin.parts.SetBucketCount(17);
    CRefPtr<CSkinPart> frameless;
    frameless.Attach(new CSkinPart);
    headerSkin.parts.SetAt(0, frameless);
    tabs.Attach(new CTabControl);
    bar.Attach(new CTabBar);
    bar->tabControl = tabs.Get();
    for (i32 tab = 0; tab < kProductionTabs; ++tab) {
      auto* page = new TRecordingPage(tab, 0, log);
      EXPECT_EQ(tabs->InsertTab(tab, page, nullptr, &headerSkin), 1);
      pages.push_back(page);
      page->Release();  // the tab control holds it
    }
    MainPanelWindow = CRefPtr<CDialog>(bar.Get());
  }
  ~ProductionTabCommandsTest() override { MainPanelWindow.Release(); }

  // Items per tab, the current tab set without notices.
  void Fill(std::vector<i32> counts, i32 current) {
    for (size_t tab = 0; tab < counts.size(); ++tab) pages[tab]->items = counts[tab];
    tabs->SetCurSel(current);
    log.clear();
  }
  i32 Current() const { return tabs->GetCurSel(); }

  CSkin headerSkin;
  CRefPtr<CTabControl> tabs;
  CRefPtr<CTabBar> bar;
  std::vector<TRecordingPage*> pages;
  std::vector<std::string> log;
};

TEST_F(ProductionTabCommandsTest, ATabKeyShowsOnlyATabWithItemsAndTellsBothPages) {
  Fill({3, 0, 2, 0, 0}, 0);
  Run(218);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"0 leaves", "2 enters"}));
  log.clear();
  Run(217);  // an empty tab
  Run(218);  // the current tab again: no notices
  Ui().SelectProductionTab(5);
  Ui().SelectProductionTab(-1);
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(log.empty());
  Run(216);
  EXPECT_EQ(Current(), 0);
}

TEST_F(ProductionTabCommandsTest, SteppingPassesEmptyTabsRoundBothEndsAndKeepsTheTabWhenAllAreEmpty) {
  struct Case {
    std::vector<i32> counts;
    i32 from;
    u32 command;
    i32 to;
  };
  const Case cases[] = {
      {{3, 0, 2, 0, 0}, 0, 222, 2}, {{3, 0, 2, 0, 0}, 2, 222, 0}, {{3, 0, 2, 0, 0}, 0, 221, 2},
      {{3, 0, 2, 0, 0}, 2, 221, 0}, {{0, 0, 0, 0, 4}, 1, 221, 4}, {{0, 0, 0, 0, 0}, 1, 221, 1},
      {{0, 0, 0, 0, 0}, 3, 222, 3}, {{0, 5, 0, 0, 0}, 1, 222, 1},
  };
  for (const Case& c : cases) {
    Fill(c.counts, c.from);
    Run(c.command);
    EXPECT_EQ(Current(), c.to) << c.command << " from " << c.from;
    if (c.to == c.from) {
      EXPECT_TRUE(log.empty()) << c.command << " from " << c.from;
    }
  }
}

TEST_F(ProductionTabCommandsTest, TheScrollKeysMoveTheCurrentPageByOneLine) {
  Fill({3, 4, 0, 0, 0}, 1);
  Run(223);
  Run(224);
  EXPECT_EQ(log, (std::vector<std::string>{"1 back 0", "1 forward 0"}));
}

TEST_F(ProductionTabCommandsTest, NothingActsWithoutTheTabBarOrItsTabs) {
  Fill({3, 4, 0, 0, 0}, 1);
  CRefPtr<CDialog> panel;
  panel.Attach(new CDialog);
  MainPanelWindow = panel;
  for (u32 command : {216u, 221u, 222u, 223u, 224u}) Run(command);
  MainPanelWindow = CRefPtr<CDialog>(bar.Get());
  bar->tabControl = nullptr;
  for (u32 command : {216u, 221u, 222u, 223u, 224u}) Run(command);
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
