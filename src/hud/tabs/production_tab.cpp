// The production tab page base: construction, joining the tab control, the layout and the
// scroll buttons, scrolling by line and window, and moving on to the next tab.
#include "hud/tabs/production_tab.h"

#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/child_controls.h"
#include "hud/tabs/tab_layout.h"
#include "players/player.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"

namespace {

constexpr u32 kPageStyle = 0x10000001;
constexpr u32 kScrollButtonStyle = 0x90000000;
constexpr i32 kShowOn = 5;

}  // namespace

// The two option values are copied at construction, so the comparison on later updates sees just
// the changes made since the page was made.
CProductionTab::CProductionTab()
    : onlyRequiredTooltipsSeen(OnlyRequiredTooltips), showDescriptionsSeen(ShowDescriptionsAsTooltips) {}

// The tooltips stand in the window stack: they must not outlive the buttons they explain.
CProductionTab::~CProductionTab() { CloseTooltips(); }

i32 CProductionTab::GetSideColor(i32 item) {
  (void)item;
  CGameInterface* local = LocalInterface();
  return local != nullptr && local->player != nullptr ? local->player->GetColourIndex() : 0;
}

// The caption is chosen by the page's shape: a rectangle of 300 by 200 takes wideCaption, while a
// square or a taller one takes tallCaption. The page on show is told that it is leaving before
// InsertTab runs. The range check covers a control without a selection, and the cast passes over
// pages of other kinds.
i32 CProductionTab::AddToTabControl(CTabControl& tabs, i32 index, const CWideString* wideCaption,
                                    const CWideString* tallCaption, CSkin* pageSkin, CSkin* tabSkin) {
  UIRect pageRect;
  tabs.GetInnerRect(&pageRect);
  Create(kPageStyle, pageRect, pageSkin);
  const CWideString* caption = pageRect.Width() > pageRect.Height() ? wideCaption : tallCaption;
  const i32 current = tabs.GetCurSel();
  if (CProductionTab* shown = current >= 0 && current < tabs.GetTabCount()
                                  ? dynamic_cast<CProductionTab*>(tabs.GetPage(current)) : nullptr) {
    shown->OnTabChange(1, 0);
  }
  tabs.InsertTab(index, this, caption, tabSkin);
  return Layout(pageRect);
}

// The steps build on each other: the button band settles the fill order and the item area, and the
// grid is computed from both. The item count and the scroll position go back to 0 at the end, so
// items are added after the layout.
i32 CProductionTab::Layout(const UIRect& R) {
  const CTabButtonBand band = ComputeTabButtons(R, GetWantedFillOrder(), HasAreaMargin(), UIScaleX);
  fillOrder = band.fillOrder;
  const i32 backSkin = fillOrder == 0 ? kTabTallBackSkin : kTabWideBackSkin;
  const i32 forwardSkin = fillOrder == 0 ? kTabTallForwardSkin : kTabWideForwardSkin;
  MakeChild(backButton, [&](CButton& b) {
    return b.CreateSimple(CWideString(), kScrollButtonStyle, band.back, this, kTabBackButtonId, GetSkin(backSkin));
  });
  MakeChild(forwardButton, [&](CButton& b) {
    return b.CreateSimple(CWideString(), kScrollButtonStyle, band.forward, this, kTabForwardButtonId,
                          GetSkin(forwardSkin));
  });

  itemArea = band.itemArea;
  // The page's adjustment has to come before the grid origin and the margins are taken, because
  // grid pages compute their gaps from itemArea.
  AdjustItemArea(itemArea);
  gridOriginX = itemArea.left - R.left;
  gridOriginY = itemArea.top - R.top;

  CTabGridWishes wishes;
  wishes.rows = GetWantedRows();
  wishes.columns = GetWantedColumns();
  wishes.marginX = GetGridMarginX();
  wishes.marginY = GetGridMarginY();
  const CTabGrid grid = ComputeTabGrid(itemArea, fillOrder, wishes, UIScaleX, UIScaleY);
  rows = grid.rows, columns = grid.columns;
  itemWidth = grid.itemWidth, itemHeight = grid.itemHeight;
  visibleSlots = columns * rows;
  textWidth = itemWidth;
  itemCount = 0;
  firstVisibleItem = 0;
  return 1;
}

// Steps back one line and stops at 0. With three columns and two rows filled column by column a
// line is 2 items, so 4 becomes 2 and 1 becomes 0.
void CProductionTab::LineBack() {
  if (firstVisibleItem == 0) return;
  firstVisibleItem -= LineLength();
  if (firstVisibleItem < 0) firstVisibleItem = 0;
  RefreshItemButtons();
}

void CProductionTab::ScrollBack(i32 page) {
  if (firstVisibleItem != 0) {
    if (page == 0) {
      LineBack();
    } else {
      // With 6 slots, a first item of 8 moves to 2, and one of 4 goes to 0 instead of below it.
      firstVisibleItem = visibleSlots >= firstVisibleItem ? 0 : firstVisibleItem - visibleSlots;
      RefreshItemButtons();
    }
  }
  UpdateScrollButtons();
}

void CProductionTab::ScrollForward(i32 page) {
  const i32 count = GetItemCount();
  // Moves only while items remain beyond the window. With 6 slots and 20 items, window steps from
  // 0 give 6 and then 12; there 8 items remain but fewer than a whole window follows, so the next
  // step goes to the last window start.
  if (visibleSlots < count - firstVisibleItem) {
    if (page == 0) {
      firstVisibleItem += LineLength();
    } else if (visibleSlots < count - firstVisibleItem - visibleSlots) {
      firstVisibleItem += visibleSlots;
    } else {
      firstVisibleItem = LastWindowStart();
    }
    RefreshItemButtons();
  }
  UpdateScrollButtons();
}

// Both pages hear of the change before SetCurSel makes it. With a single tab, next equals current
// and neither page is told; with no selection, next is 0.
void CProductionTab::NextTab() {
  CTabControl* tabs = owner;
  if (tabs == nullptr || tabs->GetTabCount() == 0) return;
  const i32 current = tabs->GetCurSel();
  const i32 next = current + 1 < tabs->GetTabCount() ? current + 1 : 0;
  if (current >= 0 && current < tabs->GetTabCount() && current != next) {
    if (CProductionTab* was = dynamic_cast<CProductionTab*>(tabs->GetPage(current))) was->OnTabChange(1, 0);
    if (CProductionTab* now = dynamic_cast<CProductionTab*>(tabs->GetPage(next))) now->OnTabChange(0, 1);
  }
  tabs->SetCurSel(next);
}

void CProductionTab::UpdateScrollButtons() {
  const i32 count = GetItemCount();
  // A list that fits the window switches both buttons off, whatever the first visible item is.
  if (count > visibleSlots) {
    SetBackButtonOn(firstVisibleItem > 0);
    SetForwardButtonOn(count - firstVisibleItem > visibleSlots);
  } else {
    SetBackButtonOn(0);
    SetForwardButtonOn(0);
  }
}

namespace {

// With OnlyRequiredTooltips on, an unusable button goes; with it off, it is greyed.
void SwitchScrollButton(CButton* button, i32 on) {
  if (button == nullptr) return;
  if (OnlyRequiredTooltips) button->Show(on ? kShowOn : 0);
  else button->Enable(on);
}

}  // namespace

void CProductionTab::SetBackButtonOn(i32 on) { SwitchScrollButton(backButton.Get(), on); }
void CProductionTab::SetForwardButtonOn(i32 on) { SwitchScrollButton(forwardButton.Get(), on); }

void CProductionTab::ApplyOnlyRequiredTooltips() {
  for (CButton* button : {backButton.Get(), forwardButton.Get()}) {
    if (button == nullptr) continue;
    // The option decides whether an unusable button is greyed or hidden, so the mark left by the
    // other way is undone first: greyed buttons are enabled, and hidden ones shown again with the
    // option off. UpdateScrollButtons then applies the current way.
    button->Enable(1);
    if (!OnlyRequiredTooltips) button->Show(kShowOn);
  }
  UpdateScrollButtons();
}
