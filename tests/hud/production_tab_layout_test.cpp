// The production tab page base on a fake page: the fill order from the page's shape, the
// scroll buttons sized in whole frame pieces, the grid that fits the item area (with the
// divisors that a degenerate skin or area would zero), scrolling by line and window, the
// scroll button rule under both tooltip settings, the wheel and a right drag.
#include <gtest/gtest.h>

#include <vector>

#include "hud/interface_options.h"
#include "hud/tabs/production_tab.h"
#include "hud/tabs/tab_layout.h"
#include "ui/button.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

bool Enabled(CButton* b) { return (b->controlState & kControlDisabled) == 0; }
bool Visible(CButton* b) { return (b->controlState & kControlHidden) == 0; }

// A skin of that size (its frame's, so that a button keeps the rectangle it is given) whose part 0 has a centre piece of the given size.
void InstallSkin(i32 number, i32 width, i32 height, i32 pieceWidth, i32 pieceHeight) {
  CSkin* skin = new CSkin;
  skin->fixedWidth = -width;
  skin->fixedHeight = -height;
  skin->parts.SetBucketCount(17);
  CRefPtr<CSkinPart> part;
  part.Attach(new CSkinPart);
  part->destination[kPieceCentre] = UIRect{0, 0, pieceWidth, pieceHeight};
  skin->parts.SetAt(0, part);
  SetSkin(number, skin);
}

class TFakePage : public CProductionTab {
 public:
  i32 GetItemCount() override { return items; }
  i32 GetWantedFillOrder() override { return fill; }
  i32 GetWantedRows() override { return wantedRows; }
  i32 GetWantedColumns() override { return wantedColumns; }
  i32 GetGridMarginX() override { return gap; }
  i32 GetGridMarginY() override { return gap; }
  i32 HasAreaMargin() override { return areaMargin; }
  void RefreshItemButtons() override { ++refreshes; }

  i32 items = 0, fill = -1, wantedRows = -1, wantedColumns = -1, gap = 4, areaMargin = 1;
  i32 refreshes = 0;
};

class ProductionTabLayoutTest : public ::testing::Test {
 protected:
  ProductionTabLayoutTest() {
    UIScaleX = UIScaleY = 1.0f;
    InstallSkin(kTabWideForwardSkin, 16, 12, 4, 6);
    InstallSkin(kTabWideBackSkin, 16, 12, 4, 6);
    InstallSkin(kTabTallForwardSkin, 20, 14, 10, 4);
    InstallSkin(kTabTallBackSkin, 20, 14, 10, 4);
    savedOption = OnlyRequiredTooltips;
    page.Attach(new TFakePage);
  }
  ~ProductionTabLayoutTest() override {
    page.Release();
    OnlyRequiredTooltips = savedOption;
    InputKeyState = 0;
    FreeSkinSet();
  }

  // A page of 8 slots in rows of 4 with that many items at that first item.
  TFakePage& Window(i32 items, i32 first) {
    page->fill = 1;  // row by row
    page->wantedColumns = 4;
    page->wantedRows = 2;
    page->Layout(UIRect{0, 0, 200, 300});
    page->items = items;
    page->firstVisibleItem = first;
    page->refreshes = 0;
    return *page;
  }

  CRefPtr<TFakePage> page;
  i32 savedOption = 0;
};

TEST_F(ProductionTabLayoutTest, AWidePageFillsColumnByColumnWithTheButtonsOnItsRightEdge) {
  page->Layout(UIRect{10, 20, 310, 120});
  EXPECT_EQ(page->fillOrder, 1);
  EXPECT_EQ(page->LineLength(), page->rows);
  ASSERT_NE(page->backButton.Get(), nullptr);
  ASSERT_NE(page->forwardButton.Get(), nullptr);
  // Half the height (50) less the skin's 12 in whole pieces of 6 (36), plus 12: 48.
  EXPECT_EQ(page->backButton->rect, (UIRect{294, 70, 310, 118}));
  EXPECT_EQ(page->forwardButton->rect, (UIRect{294, 22, 310, 70}));
  // The band and the area margin (2 on the near side, 4 on the far one) come off the area.
  EXPECT_EQ(page->itemArea, (UIRect{12, 20, 290, 120}));
  EXPECT_EQ(page->gridOriginX, 2);
  EXPECT_EQ(page->gridOriginY, 0);
}

TEST_F(ProductionTabLayoutTest, ATallPageSizesItsButtonsInWholeFramePiecesOnTheBottomEdge) {
  page->Layout(UIRect{0, 0, 200, 400});
  EXPECT_EQ(page->fillOrder, 0);
  // (100 - 20) / 10 x 10 + 20: the buttons take half the page each.
  EXPECT_EQ(page->backButton->rect, (UIRect{100, 386, 200, 400}));
  EXPECT_EQ(page->forwardButton->rect, (UIRect{0, 386, 100, 400}));
  EXPECT_EQ(page->itemArea, (UIRect{0, 2, 200, 382}));
  EXPECT_EQ(page->textWidth, page->itemWidth);
  EXPECT_EQ(page->visibleSlots, page->rows * page->columns);
}

TEST_F(ProductionTabLayoutTest, TheGridFitsTheArea) {
  struct Case {
    UIRect area;
    i32 fillOrder;
    CTabGridWishes wishes;
    CTabGrid expected;
  };
  const Case cases[] = {
      // 500 / 200 = 2 rows; 160 <= 500 / 3 takes a third; 166 stays under 200 x 5 / 4.
      {{0, 0, 200, 500}, 0, {-1, -1, 0, 0}, {3, 1, 200, 166, 0, 0}},
      // Four wanted columns share the width less three gaps; the height is capped at 5 / 4.
      {{0, 0, 200, 500}, 0, {-1, 4, 4, 4}, {3, 4, 47, 58, 4, 4}},
      // Column by column: (300 - 4) / (4 + 60) = 4 columns, one row the area's height.
      {{0, 0, 300, 60}, 1, {-1, -1, 4, 4}, {1, 4, 72, 60, 4, 4}},
      {{0, 0, 300, 60}, 1, {2, -1, 4, 4}, {2, 4, 35, 28, 4, 4}},
      // A degenerate area: no divisor reaches zero, at least one row and column.
      {{0, 0, 0, 0}, 0, {-1, -1, 0, 0}, {1, 1, 0, 0, 0, 0}},
      {{0, 0, 0, 0}, 1, {-1, -1, 0, 0}, {1, 1, 0, 0, 0, 0}},
      {{0, 0, 50, 50}, 0, {0, 0, 4, 4}, {1, 1, 50, 50, 4, 4}},
  };
  for (const Case& c : cases) {
    const CTabGrid g = ComputeTabGrid(c.area, c.fillOrder, c.wishes, 1.0f, 1.0f);
    SCOPED_TRACE(testing::Message() << c.area.Width() << " x " << c.area.Height() << " order " << c.fillOrder);
    EXPECT_EQ(g.rows, c.expected.rows);
    EXPECT_EQ(g.columns, c.expected.columns);
    EXPECT_EQ(g.itemWidth, c.expected.itemWidth);
    EXPECT_EQ(g.itemHeight, c.expected.itemHeight);
  }
  // Both gaps follow the horizontal scale.
  const CTabGrid scaled = ComputeTabGrid(UIRect{0, 0, 200, 500}, 0, {-1, 4, 4, 4}, 1.5f, 3.0f);
  EXPECT_EQ(scaled.gapX, 6);
  EXPECT_EQ(scaled.gapY, 6);
}

TEST_F(ProductionTabLayoutTest, AScrollButtonSkinWithoutAFramePieceKeepsItsOwnSize) {
  InstallSkin(kTabTallBackSkin, 20, 14, 0, 0);
  const CTabButtonBand band = ComputeTabButtons(UIRect{0, 0, 200, 400}, -1, 0, 1.0f);
  EXPECT_EQ(band.back.Width(), 100);
  FreeSkinSet();  // no skins at all: buttons of no size, the whole page for the items
  const CTabButtonBand bare = ComputeTabButtons(UIRect{0, 0, 200, 400}, -1, 0, 1.0f);
  EXPECT_EQ(bare.itemArea, (UIRect{0, 0, 200, 400}));
}

TEST_F(ProductionTabLayoutTest, ScrollingMovesByLineAndWindowInWholeLines) {
  struct Case {
    i32 items, first;
    bool forward;
    i32 page;
    i32 expected, refreshes;
  };
  const Case cases[] = {
      {10, 0, true, 1, 4, 1},   // 10 - 8 = 2, rounded up to a line of 4
      {10, 4, false, 1, 0, 1},  // the window is not smaller than 4
      {10, 0, true, 0, 4, 1},
      {10, 4, true, 0, 4, 0},   // the last items already show
      {10, 0, false, 0, 0, 0},
      {20, 0, true, 1, 8, 1},   // a whole window further on
      {20, 12, false, 1, 4, 1},
      {6, 0, true, 1, 0, 0},    // everything shows: nothing moves, nothing refreshes
  };
  for (const Case& c : cases) {
    TFakePage& p = Window(c.items, c.first);
    SCOPED_TRACE(testing::Message() << c.items << " items from " << c.first);
    if (c.forward) p.ScrollForward(c.page);
    else p.ScrollBack(c.page);
    EXPECT_EQ(p.firstVisibleItem, c.expected);
    EXPECT_EQ(p.refreshes, c.refreshes);
  }
}

TEST_F(ProductionTabLayoutTest, TheScrollButtonsGreyOrHideWithTheTooltipOption) {
  OnlyRequiredTooltips = 0;
  TFakePage& p = Window(10, 0);
  p.UpdateScrollButtons();
  EXPECT_FALSE(Enabled(p.backButton.Get()));
  EXPECT_TRUE(Enabled(p.forwardButton.Get()));
  p.firstVisibleItem = 4;
  p.UpdateScrollButtons();
  EXPECT_TRUE(Enabled(p.backButton.Get()));
  EXPECT_FALSE(Enabled(p.forwardButton.Get()));

  OnlyRequiredTooltips = 1;
  p.items = 6;
  p.ApplyOnlyRequiredTooltips();
  EXPECT_FALSE(Visible(p.backButton.Get()));
  EXPECT_FALSE(Visible(p.forwardButton.Get()));
  EXPECT_TRUE(Enabled(p.backButton.Get()));
  OnlyRequiredTooltips = 0;
  p.ApplyOnlyRequiredTooltips();
  EXPECT_TRUE(Visible(p.backButton.Get()));
  EXPECT_FALSE(Enabled(p.backButton.Get()));
}

TEST_F(ProductionTabLayoutTest, TheBackButtonGoesALineOrWithShiftAWindowBack) {
  TFakePage& p = Window(20, 8);
  EXPECT_EQ(p.Proc(0, kTabBackButtonId, 0), 1);
  EXPECT_EQ(p.firstVisibleItem, 4);
  InputKeyState = kInputShift;
  p.firstVisibleItem = 6;  // 6 is not above the 8 slots: to the start
  p.Proc(0, kTabBackButtonId, 0);
  EXPECT_EQ(p.firstVisibleItem, 0);
  p.Proc(0, kTabForwardButtonId, 0);
  EXPECT_EQ(p.firstVisibleItem, 8);
  InputKeyState = 0;
  // An id past the slots, and a slot without an item, are not the page's.
  EXPECT_EQ(p.Proc(0, kTabItemButtonId + 8, 0), 0);
  p.items = 9;
  EXPECT_EQ(p.Proc(0, kTabItemButtonId + 1, 0), 0);
  EXPECT_EQ(p.Proc(0, kTabItemButtonId + 0, 0), 1);
}

TEST_F(ProductionTabLayoutTest, TheWheelScrollsALineInsideThePageOnly) {
  TFakePage& p = Window(20, 0);
  p.SetRect(UIRect{0, 0, 200, 300});
  EXPECT_EQ(p.OnMouseWheel(50, 50, -120, 0), 1);
  EXPECT_EQ(p.firstVisibleItem, 4);
  EXPECT_EQ(p.OnMouseWheel(50, 50, 120, 0), 1);
  EXPECT_EQ(p.firstVisibleItem, 0);
  p.OnMouseWheel(500, 50, -120, 0);  // outside: the dialog's own handling
  EXPECT_EQ(p.firstVisibleItem, 0);
}

TEST_F(ProductionTabLayoutTest, ARightDragOfAThirdOfAnItemScrollsOneLineAndKeepsThePointer) {
  TFakePage& p = Window(20, 0);
  const i32 third = p.itemWidth / 3;
  const u32 right = kInputRightButton;
  EXPECT_EQ(p.GetCursor(100, 100, right), -1);      // tracking begins
  EXPECT_EQ(p.GetCursor(100, 97, right), -1);       // not far enough
  EXPECT_EQ(p.GetCursor(100, 94, right), 2);        // the drag starts here
  EXPECT_EQ(p.GetCursor(100, 94 - third + 1, right), 2);
  EXPECT_EQ(p.firstVisibleItem, 0);
  EXPECT_EQ(p.GetCursor(100, 94 - third + 1, right), 2);  // the distances add up
  EXPECT_EQ(p.firstVisibleItem, 4);
  EXPECT_EQ(InputCursorPos.x, 100 * 8);
  EXPECT_EQ(InputCursorPos.y, 94 * 8);
  EXPECT_EQ(p.GetCursor(100, 94 + third, right), 2);  // down: a line back
  EXPECT_EQ(p.firstVisibleItem, 0);
  // The release during a drag ends it and is no click.
  EXPECT_EQ(p.Proc(517, 0, 0), 0);
  p.GetCursor(100, 94, 0);
}

}  // namespace
