// Moving a production tab page's window of items and keeping the slot widgets in step with
// the item lists without building the grid again; clearing the page.
#include "hud/interface_options.h"
#include "hud/tabs/marker_bar.h"
#include "hud/tabs/production_tab.h"
#include "ui/anim_button.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"

namespace {

// A line length of 0 or less counts as 1, so the rounding never divides by zero.
i32 LineStep(i32 line) { return line > 0 ? line : 1; }
i32 RoundDown(i32 x, i32 d) { return x / d * d; }
i32 RoundUp(i32 x, i32 d) { return (x / d + (x % d != 0 ? 1 : 0)) * d; }

}  // namespace

// The first item of the last window, rounded up to a line start: 14 items in 9 slots with lines of
// 3 leave 5, which becomes 6, so items 6 to 13 show and one slot stays empty. A list that fits
// starts at 0.
i32 CProductionTab::LastWindowStart() {
  const i32 first = GetItemCount() - visibleSlots;
  return RoundUp(first > 0 ? first : 0, LineStep(LineLength()));
}

void CProductionTab::RefreshSlots() {
  const i32 count = GetItemCount();
  const bool tooltips = ItemsHaveTooltips();
  // The loop appends tooltips from the first slot on, so the old ones must be closed and dropped
  // first.
  if (tooltips) CloseTooltips();
  size_t s = 0;
  for (; s < slots.buttons.size() && i32(s) < visibleSlots && firstVisibleItem + i32(s) < count; ++s) {
    const i32 item = firstVisibleItem + i32(s);
    CAnimButton* button = slots.buttons[s].Get();
    if (button == nullptr) continue;
    button->Show(5);
    button->Enable(InList(items.activeFlags, item) && items.activeFlags[size_t(item)] != 0);
    ShowCheckState(*button, item);
    HandItemModel(*button, item, false);
    if (HasCornerIcons() && InList(items.icons, item) && 2 * s + 1 < slots.icons.size() &&
        !SlotShowsIcons(i32(s), items.icons[size_t(item)])) {
      RebuildSlotIcons(i32(s), items.icons[size_t(item)]);
    }
    if (tooltips) slots.tooltips.push_back(BuildItemTooltip(item, *button));
    ShowCaption(i32(s), item);
    if (HasRightTexts() && s < slots.rightLabels.size() && slots.rightLabels[s]) {
      slots.rightLabels[s]->SetText(InList(items.rightTexts, item) ? items.rightTexts[size_t(item)] : CWideString());
    }
  }
  // Goes on with the same s: buttons past the last item or past the window are hidden.
  for (; s < slots.buttons.size(); ++s) {
    if (slots.buttons[s]) slots.buttons[s]->Show(0);
  }
  // Bars come last, as making or removing one also places the slot's right label anew, above the
  // bar or at the bottom.
  if (HasItemBars()) RecreateItemBars();
}

void CProductionTab::RefreshItemButtons() { RefreshSlots(); }

void CProductionTab::LayoutVisibleItems() {
  if (GetItemCount() - requestedFirstItem < visibleSlots) requestedFirstItem = LastWindowStart();
  if (requestedFirstItem != firstVisibleItem) {
    firstVisibleItem = requestedFirstItem;
    RefreshItemButtons();
  }
  UpdateScrollButtons();
}

void CProductionTab::ScrollToItem(i32 item) {
  const i32 count = GetItemCount();
  if (item < 0) item = 0;
  // Starts at the item's own line: item 7 of 20 with lines of 3 and 9 slots gives 6. Near the end
  // the last window is used instead.
  firstVisibleItem = count - item > visibleSlots ? RoundDown(item, LineStep(LineLength())) : LastWindowStart();
  if (count > visibleSlots) RefreshItemButtons();
  UpdateScrollButtons();
}

void CProductionTab::ClearItems() {
  items = CItemLists();
  CloseSlotWidgets();
  itemCount = 0;
  firstVisibleItem = 0;
}
