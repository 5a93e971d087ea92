// The grid of a production tab page of 8 slots in 2 rows of 4: nothing for an empty list,
// the window from item 4 of 10 with hidden fillers in its last slots, the cell of a slot in
// both fill orders, greyed inactive items, the meshes asked for once per item, and bars made
// again from the item lists.
#include <gtest/gtest.h>

#include <vector>

#include "hud/production_tab_fixture.h"
#include "ui/anim_button.h"

namespace {

using namespace testing_support;

class TGridPage : public TWidgetPage {
 public:
  const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) override {
    (void)meshes;
    asked.push_back(item);
    return nullptr;
  }
  std::vector<i32> asked;
};

class ProductionTabGridTest : public ProductionTabTest {
 protected:
  ProductionTabGridTest() {
    grid.Attach(new TGridPage);
    grid->Create(kStyleShown, UIRect{0, 0, 200, 100}, GetSkin(kTabDefaultBarSkin));
    grid->visibleSlots = 8;
    grid->columns = 4, grid->rows = 2;
    grid->itemWidth = 40, grid->itemHeight = 30;
    grid->GetInnerRect(&holder);
  }
  ~ProductionTabGridTest() override { grid.Release(); }

  void Fill(i32 count) {
    for (i32 i = 0; i < count; ++i) {
      grid->AddItem(CWideString(u"n"), CWideString(u"d"), CWideString(), CWideString(), CWideString(), i != 5, 0, 0,
                    -1, -1);
    }
  }
  static bool Hidden(const CControl* c) { return (c->controlState & kControlHidden) != 0; }

  CRefPtr<TGridPage> grid;
  UIRect holder;
};

TEST_F(ProductionTabGridTest, AnEmptyListMakesNothingNotEvenFillers) {
  grid->CreateItemButtons();
  EXPECT_TRUE(grid->slots.buttons.empty());
  EXPECT_TRUE(grid->slots.rightLabels.empty());
  EXPECT_TRUE(grid->slots.bars.empty());
}

TEST_F(ProductionTabGridTest, TheWindowAtTheEndOfALongerListEndsInHiddenFillers) {
  Fill(10);
  grid->firstVisibleItem = 4;
  grid->items.barFlags[9] = 1;
  grid->CreateItemButtons();
  ASSERT_EQ(grid->slots.buttons.size(), 8u);
  EXPECT_EQ(grid->slots.icons.size(), 16u);
  EXPECT_EQ(grid->slots.bars.size(), 8u);
  for (i32 s = 0; s < 8; ++s) EXPECT_EQ(Hidden(grid->slots.buttons[size_t(s)].Get()), s >= 6) << "slot " << s;
  EXPECT_NE(grid->slots.buttons[1]->controlState & kControlDisabled, 0u) << "item 5 is inactive";
  EXPECT_TRUE(grid->slots.bars[5]) << "item 9 has its bar";
  EXPECT_FALSE(grid->slots.bars[4]);
  // Every item asked for its meshes once: the first eight when added, items 8 and 9 now.
  EXPECT_EQ(grid->asked, (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  grid->CreateItemButtons();
  EXPECT_EQ(grid->asked.size(), 10u);
}

TEST_F(ProductionTabGridTest, ASlotTakesTheCellOfTheFillOrder) {
  Fill(8);
  grid->fillOrder = 1;  // column by column, 2 rows
  grid->CreateItemButtons();
  const UIRect r = grid->slots.buttons[3]->rect;
  EXPECT_EQ(r.left, holder.left + 1 * (4 + 40));
  EXPECT_EQ(r.top, holder.top + 1 * (4 + 30));
  EXPECT_EQ(grid->slots.buttons.size(), 8u);
  EXPECT_FALSE(Hidden(grid->slots.buttons[7].Get()));
}

}  // namespace
