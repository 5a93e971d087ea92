// Moving on to the next tab from a production tab page: NextTab tells the old and the new page
// and wraps from the last tab to the first; a right release on an empty part of the page
// cycles only while TabCycleSwitch is on and the page allows it, and never ends a drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/panel/panel_settings.h"
#include "hud/tabs/production_tab.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/tab_control.h"

namespace {

class TCyclePage : public CProductionTab {
 public:
  TCyclePage(i32 tab, std::vector<std::string>& journal) : number(tab), log(journal) {}
  void OnTabChange(i32 wasCurrent, i32 isNew) override {
    log.push_back(std::to_string(number) + (wasCurrent ? " leaves" : "") + (isNew ? " enters" : ""));
  }
  i32 AllowsTabCycling() override { return cycles; }
  i32 number;
  i32 cycles = 1;
  std::vector<std::string>& log;
};

class ProductionTabCyclingTest : public ::testing::Test {
 protected:
  ProductionTabCyclingTest() {
    savedSwitch = TabCycleSwitch;
    headerSkin.fixedWidth = 30;
    headerSkin.fixedHeight = 20;
    headerSkin.parts.SetBucketCount(17);
    CRefPtr<CSkinPart> frameless;
    frameless.Attach(new CSkinPart);
    headerSkin.parts.SetAt(0, frameless);
    tabs.Attach(new CTabControl);
    tabs->SetRect(UIRect{0, 0, 300, 200});
    for (i32 tab = 0; tab < 3; ++tab) {
      auto* page = new TCyclePage(tab, log);
      EXPECT_EQ(tabs->InsertTab(tab, page, nullptr, &headerSkin), 1);
      pages.push_back(page);
      page->Release();  // the tab control holds it
    }
    log.clear();
  }
  ~ProductionTabCyclingTest() override { TabCycleSwitch = savedSwitch; }

  static u32 Point(i32 x, i32 y) { return u32(x) | u32(y) << 16; }

  CSkin headerSkin;
  CRefPtr<CTabControl> tabs;
  std::vector<TCyclePage*> pages;
  std::vector<std::string> log;
  i32 savedSwitch = 1;
};

TEST_F(ProductionTabCyclingTest, NextTabTellsBothPagesAndWrapsToTheFirst) {
  ASSERT_EQ(tabs->GetCurSel(), 2);
  pages[2]->NextTab();
  EXPECT_EQ(tabs->GetCurSel(), 0);
  pages[0]->NextTab();
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"2 leaves", "0 enters", "0 leaves", "1 enters"}));
}

TEST_F(ProductionTabCyclingTest, ARightReleaseOnTheEmptyPageCyclesOnlyWhenAllowed) {
  TCyclePage& current = *pages[2];
  TabCycleSwitch = 1;
  EXPECT_EQ(current.Proc(517, 0, Point(50, 50)), 1);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(pages[0]->Proc(517, 0, Point(500, 50)), 0) << "outside the window";
  EXPECT_EQ(pages[0]->Proc(520, 0, Point(50, 50)), 1) << "the middle button cycles as well";
  EXPECT_EQ(tabs->GetCurSel(), 1);
  pages[1]->cycles = 0;
  EXPECT_EQ(pages[1]->Proc(517, 0, Point(50, 50)), 0);
  pages[1]->cycles = 1;
  TabCycleSwitch = 0;
  EXPECT_EQ(pages[1]->Proc(517, 0, Point(50, 50)), 0);
  EXPECT_EQ(tabs->GetCurSel(), 1);

  // A drag's release is no click.
  TabCycleSwitch = 1;
  pages[1]->GetCursor(10, 10, kInputRightButton);
  pages[1]->GetCursor(10, 40, kInputRightButton);
  EXPECT_EQ(pages[1]->Proc(517, 0, Point(10, 40)), 0);
  EXPECT_EQ(tabs->GetCurSel(), 1);
}

}  // namespace
