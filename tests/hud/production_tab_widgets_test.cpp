// The widgets on a production tab page's visible item buttons, on a fake page whose two slots
// have their item buttons: bars only where the page sets them, markers from the
// bar's left edge to its right one, markers of hidden items kept for later, removing a marker,
// corner icons rebuilt only when one comes or goes, and the right label above the bar or on
// the inner bottom; indexes outside their lists change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "hud/production_tab_fixture.h"
#include "ui/progress_bar.h"

namespace {

using namespace testing_support;
using ProductionTabWidgetsTest = ProductionTabTest;

TEST_F(ProductionTabWidgetsTest, BarsComeOnlyFromTheItemListsAndMarkersSpanTheBar) {
  page->RecreateItemBars();  // no items: nothing made, nothing removed
  EXPECT_FALSE(page->slots.bars[0]);
  AddItem(40);
  page->items.barFlags[0] = 0;
  page->RecreateItemBars();
  EXPECT_FALSE(page->slots.bars[0]) << "an item without its bar flag shows no bar";
  page->items.barFlags[0] = 1;
  page->RecreateItemBars();
  ASSERT_NE(Bar(0), nullptr);
  EXPECT_EQ(page->AddItemMarker(0, 0), 0);
  EXPECT_EQ(page->AddItemMarker(0, 40), 1);
  EXPECT_EQ(page->AddItemMarker(0, 20), 2);
  const UIRect inner = BarInner(0);
  EXPECT_EQ(Bar(0)->GetMarker(0)->rect.left, inner.left);
  EXPECT_EQ(Bar(0)->GetMarker(1)->rect.right, inner.right);

  page->RemoveItemMarker(0, 0);
  EXPECT_EQ(page->items.markers[0].values, (std::vector<i32>{40, 20}));
  EXPECT_EQ(Bar(0)->GetMarkerCount(), 2);
  page->SetItemMarker(0, 1, 0);
  EXPECT_EQ(Bar(0)->GetMarker(1)->rect.left, inner.left);

  // Out of range: nothing changes, and a marker of no item answers 0.
  page->SetItemMarker(0, 2, 5);
  page->SetItemMarker(0, -1, 5);
  page->RemoveItemMarker(0, -1);
  page->RemoveItemMarker(3, 0);
  EXPECT_EQ(page->AddItemMarker(7, 1), 0);
  page->CreateItemBar(2, 10, 0, {});
  page->CreateItemBar(-1, 10, 0, {});
  EXPECT_EQ(page->items.markers[0].values, (std::vector<i32>{40, 0}));

  // A maximum of 0 puts every marker at the left edge.
  page->items.markers[0].maximum = 0;
  page->RecreateItemBars();
  EXPECT_EQ(Bar(0)->GetMarker(0)->rect.left, BarInner(0).left);
}

TEST_F(ProductionTabWidgetsTest, AHiddenItemKeepsItsMarkersUntilItIsShown) {
  for (i32 i = 0; i < 4; ++i) AddItem(10);
  page->RecreateItemBars();
  EXPECT_EQ(page->AddItemMarker(3, 5), 0);
  EXPECT_EQ(page->AddItemMarker(3, 6), 1);
  EXPECT_EQ(Bar(1)->GetMarkerCount(), 0);
  page->firstVisibleItem = 2;
  page->RecreateItemBars();
  EXPECT_EQ(Bar(1)->GetMarkerCount(), 2);
}

TEST_F(ProductionTabWidgetsTest, TheRightLabelStandsAboveTheBarOrOnTheInnerBottom) {
  AddItem(10);
  const UIRect slot = page->SlotRect(0);
  UIRect inner;
  page->slots.buttons[0]->GetInnerRect(&inner);
  EXPECT_EQ(slot.bottom, inner.bottom - 2) << "the item skin's inset";
  page->CreateItemBar(0, 10, 0, {});
  ASSERT_TRUE(page->slots.rightLabels[0]);
  EXPECT_EQ(page->slots.rightLabels[0]->rect.bottom, page->slots.bars[0]->rect.top);
  EXPECT_EQ(page->slots.bars[0]->rect.bottom, slot.bottom);
  page->RemoveItemBar(0);
  EXPECT_FALSE(page->slots.bars[0]);
  EXPECT_EQ(page->slots.rightLabels[0]->rect.bottom, slot.bottom);
  EXPECT_GT(page->slots.rightLabels[0]->rect.Height(), 0);
}

TEST_F(ProductionTabWidgetsTest, PlainBarsFollowTheStoredPosition) {
  page->markers = 0;
  AddItem(50);
  page->items.barPositions[0] = 20;
  page->RecreateItemBars();
  CProgressBar* bar = dynamic_cast<CProgressBar*>(page->slots.bars[0].Get());
  ASSERT_NE(bar, nullptr);
  page->SetItemBarPosition(0, 30);
  page->SetItemBarPosition(4, 30);
  EXPECT_EQ(page->items.barPositions[0], 30);
}

TEST_F(ProductionTabWidgetsTest, CornerIconsAreRebuiltOnlyWhenOneComesOrGoes) {
  AddItem(10);
  page->SetItemIcons(0, 3, -1);
  CButton* first = page->slots.icons[0].Get();
  ASSERT_NE(first, nullptr);
  const UIRect slot = page->SlotRect(0);
  EXPECT_EQ(first->rect, (UIRect{slot.right - 11, slot.top, slot.right, slot.top + 8}));
  EXPECT_EQ(first->GetId(), kItemIconId + 0);
  EXPECT_EQ(first->HitTest(first->rect.left + 1, first->rect.top + 1), 0) << "clicks reach the item";

  page->SetItemIcons(0, 5, -1);  // still one icon: stored, not shown
  EXPECT_EQ(page->slots.icons[0].Get(), first);
  EXPECT_EQ(page->items.icons[0].icon[0], 5);

  const CRefPtr<CButton> kept(first);  // so that a new button cannot take its address
  page->SetItemIcons(0, 3, 4);
  ASSERT_TRUE(page->slots.icons[0]);
  ASSERT_TRUE(page->slots.icons[1]);
  EXPECT_NE(page->slots.icons[0].Get(), first);
  EXPECT_EQ(page->slots.icons[1]->rect.right, page->slots.icons[0]->rect.left);
  EXPECT_EQ(page->slots.icons[1]->GetId(), kItemIconId + 1);

  page->SetItemIcons(0, -1, 999);  // a skin past the table is no icon
  EXPECT_FALSE(page->slots.icons[0]);
  EXPECT_FALSE(page->slots.icons[1]);
  page->SetItemIcons(5, 3, 4);  // no such item
}

}  // namespace
