// Toggle items on a production tab page: the item buttons are check buttons whose mark shows a
// state stored per item. A click flips the stored state when the page allows it, else the
// button's own flip is undone; the state follows the item through scrolling and goes with
// ClearItems.
#include <gtest/gtest.h>

#include "hud/production_tab_fixture.h"

namespace {

using namespace testing_support;

class TTogglePage : public TWidgetPage {
 public:
  i32 HasToggleItems() override { return 1; }
  i32 CanToggleItem() override { return canToggle; }
  i32 canToggle = 1;
};

class ProductionTabToggleTest : public ::testing::Test {
 protected:
  ProductionTabToggleTest() {
    ui.Skin(kItemLabelSkin, {0});
    ui.Skin(kItemSkin, {0});
    page.Attach(new TTogglePage);
    page->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kItemSkin));
    page->visibleSlots = 4;
    page->columns = 4, page->rows = 1;
    page->itemWidth = 40, page->itemHeight = 30;
  }
  ~ProductionTabToggleTest() override { page.Release(); }

  void Add(i32 count) {
    for (i32 i = 0; i < count; ++i) {
      page->AddItem(CWideString(u"name"), CWideString(), CWideString(), CWideString(), CWideString(), 1, 0, 0, -1, -1);
    }
  }
  // A left click on the slot's button as the mouse gives it, then the command it sends.
  void Click(i32 slot) {
    CAnimButton& button = *page->slots.buttons[size_t(slot)];
    const i32 x = button.rect.left + 2, y = button.rect.top + 2;
    button.OnLButtonDown(x, y, 0);
    button.OnLButtonUp(x, y, 0);
    markBeforeCommand = button.GetCheck() ? 1 : 0;
    EXPECT_EQ(page->Proc(0, u32(kTabItemButtonId + slot), 0), 1);
  }
  i32 Checked(i32 slot) { return page->slots.buttons[size_t(slot)]->GetCheck() ? 1 : 0; }

  ScopedInterface ui;
  CRefPtr<TTogglePage> page;
  i32 markBeforeCommand = 0;
};

TEST_F(ProductionTabToggleTest, AClickFlipsTheStoredStateOrIsUndoneWhenThePageRefuses) {
  struct Case {
    i32 canToggle;
    i32 afterFirst, afterSecond;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.canToggle);
    page->ClearItems();
    page->canToggle = c.canToggle;
    Add(3);
    ASSERT_EQ(page->items.checkStates.size(), 3u) << "a new item is unchecked";
    EXPECT_EQ(page->slots.buttons[1]->Kind(), u32(kButtonCheckBox));
    Click(1);
    EXPECT_EQ(markBeforeCommand, 1) << "the check button marks itself";
    EXPECT_EQ(page->items.checkStates[1], c.afterFirst);
    EXPECT_EQ(Checked(1), c.afterFirst) << "the mark shows the stored state";
    Click(1);
    EXPECT_EQ(page->items.checkStates[1], c.afterSecond);
    EXPECT_EQ(Checked(1), c.afterSecond);
    EXPECT_EQ(page->items.checkStates[0] + page->items.checkStates[2], 0);
  }
}

TEST_F(ProductionTabToggleTest, TheStoredStateFollowsItsItemThroughScrollingAndGoesWithTheItems) {
  Add(8);
  page->items.checkStates[5] = 1;
  page->ScrollToItem(4);
  EXPECT_EQ(Checked(0), 0);
  EXPECT_EQ(Checked(1), 1) << "item 5 in slot 1";
  Click(0);
  EXPECT_EQ(page->items.checkStates[4], 1);
  page->ScrollToItem(0);
  EXPECT_EQ(Checked(0) + Checked(1), 0);
  page->ClearItems();
  EXPECT_TRUE(page->items.checkStates.empty());
}

}  // namespace
