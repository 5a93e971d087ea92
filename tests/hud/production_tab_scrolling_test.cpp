// Moving a production tab page's window over 10 items in 8 slots of 4 columns: ScrollToItem
// and LayoutVisibleItems clamp to the last full window on a whole line, hide the slots without
// an item, refresh only when needed and set the scroll buttons; ClearItems keeps the
// requested first item.
#include <gtest/gtest.h>

#include "hud/interface_options.h"
#include "hud/production_tab_fixture.h"

namespace {

using namespace testing_support;

class ProductionTabScrollingTest : public ProductionTabTest {
 protected:
  ProductionTabScrollingTest() {
    savedOption = OnlyRequiredTooltips;
    // Zero makes a scroll button with nowhere to go grey instead of hidden. The option is a global
    // outside the page, so the destructor puts the saved value back.
    OnlyRequiredTooltips = 0;
    MakeSlots(8, 4);
    for (i32 i = 0; i < 10; ++i) AddItem(10);
    // Counting starts after the setup, so refreshes holds just what a test's own calls cause.
    page->refreshes = 0;
  }
  ~ProductionTabScrollingTest() override { OnlyRequiredTooltips = savedOption; }

  static bool Shown(const CControl* b) { return (b->controlState & kControlHidden) == 0; }
  static bool Active(const CControl* b) { return (b->controlState & kControlDisabled) == 0; }

  i32 savedOption = 0;
};

TEST_F(ProductionTabScrollingTest, ScrollToItemClampsToTheLastWindowOnAWholeLine) {
  page->items.rightTexts[9] = CWideString(u"last");
  // The last window starts at 10 - 8 = 2, rounded up to a line of 4, so the request for 5 lands on
  // 4. Slots 0 to 5 then hold items 4 to 9, which puts item 9's text in slot 5 and leaves slots 6
  // and 7 empty.
  page->ScrollToItem(5);
  EXPECT_EQ(page->firstVisibleItem, 4);
  for (i32 s = 0; s < 8; ++s) EXPECT_EQ(Shown(page->slots.buttons[size_t(s)].Get()), s < 6) << "slot " << s;
  EXPECT_EQ(page->slots.rightLabels[5]->GetTextChars(), CWideString(u"last"));
  EXPECT_TRUE(page->slots.bars[5]);
  EXPECT_FALSE(page->slots.bars[6]);
  EXPECT_TRUE(Active(page->backButton.Get()));
  EXPECT_FALSE(Active(page->forwardButton.Get()));

  // Item 1 lies in the line that starts at 0. The two moves refresh once each.
  page->ScrollToItem(1);
  EXPECT_EQ(page->firstVisibleItem, 0);
  EXPECT_FALSE(Active(page->backButton.Get()));
  EXPECT_TRUE(Active(page->forwardButton.Get()));
  EXPECT_TRUE(Shown(page->slots.buttons[7].Get()));
  EXPECT_EQ(page->refreshes, 2);
}

TEST_F(ProductionTabScrollingTest, AShortListTurnsBothButtonsOffAndRefreshesNothing) {
  page->ClearItems();
  // ClearItems empties the slot lists too, so the slots are made again before items are added.
  MakeSlots(8, 4);
  for (i32 i = 0; i < 6; ++i) AddItem(10);
  page->refreshes = 0;
  // Six items fit in eight slots, so the request for 3 clamps to 0, where the window already
  // stands.
  page->ScrollToItem(3);
  EXPECT_EQ(page->firstVisibleItem, 0);
  EXPECT_EQ(page->refreshes, 0);
  EXPECT_FALSE(Active(page->backButton.Get()));
  EXPECT_FALSE(Active(page->forwardButton.Get()));
  EXPECT_TRUE(Shown(page->forwardButton.Get())) << "greyed while OnlyRequiredTooltips is off";
  OnlyRequiredTooltips = 1;
  page->ScrollToItem(3);
  EXPECT_FALSE(Shown(page->forwardButton.Get()));
}

TEST_F(ProductionTabScrollingTest, LayoutVisibleItemsRefreshesOnlyWhenTheWindowMoves) {
  page->requestedFirstItem = 0;
  page->LayoutVisibleItems();
  EXPECT_EQ(page->refreshes, 0);
  EXPECT_TRUE(Active(page->forwardButton.Get())) << "the buttons are set all the same";
  page->requestedFirstItem = 9;  // past the last full window
  page->LayoutVisibleItems();
  EXPECT_EQ(page->firstVisibleItem, 4);
  EXPECT_EQ(page->refreshes, 1);

  // A request of 4 differs from the 0 that ClearItems gives firstVisibleItem, so the check can
  // tell a kept request from a reset one.
  page->requestedFirstItem = page->firstVisibleItem;
  page->ClearItems();
  EXPECT_EQ(page->GetItemCount(), 0);
  EXPECT_EQ(page->firstVisibleItem, 0);
  EXPECT_EQ(page->requestedFirstItem, 4);
  EXPECT_TRUE(page->slots.buttons.empty());
  EXPECT_TRUE(page->slots.bars.empty());
}

}  // namespace
