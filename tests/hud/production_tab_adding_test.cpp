// Adding items to a production tab page of 8 slots: items past the window wait in the lists,
// the grid cell of an item in both fill orders, greyed inactive items, corner icons against
// the top right corner with an empty entry for a missing one, and the right label on the
// button's inner bottom.
#include <gtest/gtest.h>

#include "hud/production_tab_fixture.h"

namespace {

using namespace testing_support;

class ProductionTabAddingTest : public ProductionTabTest {
 protected:
  ProductionTabAddingTest() {
    page->ClearItems();
    page->visibleSlots = 8;
    page->columns = 4, page->rows = 2;
    page->itemWidth = 40, page->itemHeight = 30;
    page->GetInnerRect(&holder);
  }
  i32 Add(i32 active = 1, i32 icon0 = -1, i32 icon1 = -1) {
    return page->AddItem(CWideString(u"name"), CWideString(u"description"), CWideString(), CWideString(u"7"),
                         CWideString(), active, 0, 0, icon0, icon1);
  }
  UIRect holder;
};

TEST_F(ProductionTabAddingTest, ItemsPastTheWindowWaitInTheLists) {
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(Add(), i);
  EXPECT_EQ(Add(), 8);
  EXPECT_EQ(page->GetItemCount(), 9);
  EXPECT_EQ(page->items.markers.size(), 9u);
  EXPECT_EQ(page->slots.buttons.size(), 8u);
  EXPECT_EQ(page->slots.rightLabels.size(), 8u);
  EXPECT_EQ(page->slots.bars.size(), 8u);
  EXPECT_FALSE(page->slots.bars[0]) << "a new item has no bar";
}

TEST_F(ProductionTabAddingTest, AnItemTakesTheGridCellOfItsFillOrder) {
  struct Case {
    i32 fillOrder, column, row;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 2, 1}}) {
    page->ClearItems();
    page->fillOrder = c.fillOrder;
    for (i32 i = 0; i < 6; ++i) Add();
    const UIRect r = page->slots.buttons[5]->rect;
    EXPECT_EQ(r.left, holder.left + c.column * (4 + 40)) << "fill order " << c.fillOrder;
    EXPECT_EQ(r.top, holder.top + c.row * (4 + 30)) << "fill order " << c.fillOrder;
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.Height(), 30);
    EXPECT_EQ(page->slots.buttons[5]->GetId(), kTabItemButtonId + 5);
  }
}

TEST_F(ProductionTabAddingTest, IconsLabelsAndTheActiveFlagStandOnTheNewButton) {
  Add();
  Add(0, -1, 4);
  EXPECT_NE(page->slots.buttons[1]->controlState & kControlDisabled, 0u) << "an inactive item is greyed";
  EXPECT_EQ(page->slots.buttons[0]->controlState & kControlDisabled, 0u);
  ASSERT_EQ(page->slots.icons.size(), 4u);
  EXPECT_FALSE(page->slots.icons[2]);
  ASSERT_TRUE(page->slots.icons[3]);
  const UIRect slot = page->SlotRect(1);
  EXPECT_EQ(page->slots.icons[3]->rect, (UIRect{slot.right - 12, slot.top, slot.right, slot.top + 8}));
  EXPECT_EQ(page->slots.icons[3]->GetId(), kItemIconId + 2 * 1 + 1);
  ASSERT_TRUE(page->slots.rightLabels[1]);
  EXPECT_EQ(page->slots.rightLabels[1]->rect.bottom, slot.bottom);
  EXPECT_EQ(page->slots.rightLabels[1]->GetTextChars(), CWideString(u"7"));
}

}  // namespace
