// The bars, right labels and corner icons of the visible item buttons, kept in step with the
// item lists: every operation updates the lists first, and the widgets only of visible items.
#include "hud/tabs/item_widgets.h"

#include <cstdlib>

#include "hud/panel/child_controls.h"
#include "hud/tabs/marker_bar.h"
#include "hud/tabs/production_tab.h"
#include "ui/anim_button.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kItemBarStyle = 0x90800000;
constexpr u32 kRightLabelStyle = 0x90000002;  // visible, right-aligned
constexpr u32 kIconStyle = 0x90000000;

// Closes the widget before its reference is let go; an empty entry or a position past the list
// does nothing.
template <class T>
void CloseSlot(std::vector<CRefPtr<T>>& list, size_t at) {
  if (at >= list.size() || !list[at]) return;
  list[at]->Close();
  list[at].Release();
}

}  // namespace

CSkin* ItemTableSkin(i32 number) { return number >= 0 && number < GetSkinCount() ? GetSkin(number) : nullptr; }

i32 ItemLabelTextHeight() {
  CSkin* label = ItemTableSkin(kItemLabelSkin);
  CUIFont* font = label != nullptr ? label->GetPartFont(0) : nullptr;
  return font != nullptr ? MeasureRichTextNarrow(" ", 0, font, -1, nullptr).height : 0;
}

// The slot showing the item, or -1. With the window at 6 and 9 slots, item 8 is in slot 2, and
// item 15 would be slot 9 and gives -1. listLength must count the slots of the list the caller
// then indexes, so a result of 0 or more is a valid position there.
i32 CProductionTab::VisibleSlot(i32 item, size_t listLength) const {
  const i32 slot = item - firstVisibleItem;
  return slot >= 0 && slot < visibleSlots && size_t(slot) < listLength ? slot : -1;
}

CDialog* CProductionTab::Overlay(i32 slot) {
  CAnimButton* button = InList(slots.buttons, slot) ? slots.buttons[size_t(slot)].Get() : nullptr;
  return button != nullptr ? button->GetCaptionWindow() : nullptr;
}

// The area of the button in which its small widgets are laid out; a slot without a button gives a
// default rectangle.
UIRect CProductionTab::SlotRect(i32 slot) {
  UIRect r;
  CAnimButton* button = InList(slots.buttons, slot) ? slots.buttons[size_t(slot)].Get() : nullptr;
  if (button == nullptr) return r;
  button->GetInnerRect(&r);
  // An item skin without the inset keeps the whole inner rectangle.
  const u32* inset = button->skin != nullptr ? button->skin->FindPartProperty(0, kItemIconInsetProperty) : nullptr;
  if (inset != nullptr) {
    // The property word is read as a whole number and scaled: an inset of 4 at a scale of 1.5
    // takes 6 off each side.
    const i32 d = i32(float(i32(*inset)) * UIScaleX);
    r.left += d, r.top += d, r.right -= d, r.bottom -= d;
  }
  return r;
}

// Makes the slot's right label anew with its lower edge at bottom, which is the slot's bottom or,
// with a bar, the bar's top. The text comes from the item now in the slot, so firstVisibleItem
// must already be up to date.
void CProductionTab::PlaceRightLabel(i32 slot, i32 bottom) {
  if (!HasRightTexts() || !InList(slots.rightLabels, slot)) return;
  CloseSlot(slots.rightLabels, size_t(slot));
  CDialog* overlay = Overlay(slot);
  if (overlay == nullptr) return;
  const UIRect s = SlotRect(slot);
  const i32 m = i32(float(GetItemMargin()) * UIScaleX);
  // With bottom 100, a margin of 2 and a text height of 10 the label spans 88 to 100.
  const UIRect r{s.left + m, bottom - m - ItemLabelTextHeight(), s.right - m, bottom};
  const i32 item = firstVisibleItem + slot;
  const CWideString text = InList(items.rightTexts, item) ? items.rightTexts[size_t(item)] : CWideString();
  MakeChild(slots.rightLabels[size_t(slot)], [&](CStatic& label) {
    return label.CreateAligned(text, kRightLabelStyle, r, overlay, kItemRightLabelId + slot, ItemTableSkin(kItemLabelSkin));
  });
}

void CProductionTab::CreateItemBar(i32 slot, i32 maximum, i32 position, const std::vector<i32>& markers) {
  if (slot < 0 || slot >= visibleSlots || !InList(slots.bars, slot)) return;
  // The old bar goes first, which also sets the right label back to the slot's bottom; the call at
  // the end then lifts it above the new bar.
  RemoveItemBar(slot);
  CDialog* overlay = Overlay(slot);
  if (overlay == nullptr) return;
  CSkin* barSkin = ItemTableSkin(GetBarSkin());
  // Without a bar skin the default one supplies only the height; the bar itself is still created
  // with a null skin.
  const CSkin* heightSkin = barSkin != nullptr ? barSkin : ItemTableSkin(kTabDefaultBarSkin);
  const i32 barHeight = heightSkin != nullptr ? std::abs(heightSkin->fixedHeight) : 0;
  const UIRect s = SlotRect(slot);
  const i32 m = i32(float(GetItemMargin()) * UIScaleX);
  // With the slot's bottom at 100, a margin of 2 and a bar 8 high the bar spans 90 to 98, and the
  // right label ends at 90.
  const UIRect r{s.left + m, s.bottom - m - barHeight, s.right - m, s.bottom - m};
  CRefPtr<CControl>& entry = slots.bars[size_t(slot)];
  if (UsesMarkerBars()) {
    CMarkerBar* bar = new CMarkerBar;
    if (bar->Create(kItemBarStyle, r, overlay, kItemBarId + slot, barSkin)) {
      // The maximum must be set before the markers: AddMarker works out a position from the
      // maximum of that moment, and SetMaximum moves no marker.
      bar->SetMaximum(maximum);
      for (i32 value : markers) bar->AddMarker(value);
      entry.Reset(bar);  // the overlay took the reference the bar was made with
    } else {
      bar->Release();
    }
  } else {
    CProgressBar* bar = new CProgressBar;
    if (bar->Create(kItemBarStyle, r, overlay, kItemBarId + slot, barSkin)) {
      bar->SetRange(0, maximum);
      bar->SetPos(position);
      entry.Reset(bar);
    } else {
      bar->Release();
    }
  }
  PlaceRightLabel(slot, s.bottom - (m + barHeight));
}

void CProductionTab::RemoveItemBar(i32 slot) {
  if (slot < 0 || slot >= visibleSlots || !InList(slots.bars, slot) || !slots.bars[size_t(slot)]) return;
  CloseSlot(slots.bars, size_t(slot));
  PlaceRightLabel(slot, SlotRect(slot).bottom);
}

// Works in two passes, because the second stops at the last item and would leave bars standing in
// the slots after it.
void CProductionTab::RecreateItemBars() {
  for (size_t slot = 0; slot < slots.bars.size(); ++slot) {
    if (slots.bars[slot]) RemoveItemBar(i32(slot));
  }
  const i32 count = GetItemCount();
  for (size_t slot = 0; slot < slots.bars.size(); ++slot) {
    const i32 item = firstVisibleItem + i32(slot);
    if (item >= count) break;
    if (!InList(items.barFlags, item) || items.barFlags[size_t(item)] == 0) continue;
    if (UsesMarkerBars()) {
      if (!InList(items.markers, item)) continue;
      const CItemMarkers& entry = items.markers[size_t(item)];
      CreateItemBar(i32(slot), entry.maximum, 0, entry.values);
    } else {
      const i32 maximum = InList(items.barMaxima, item) ? items.barMaxima[size_t(item)] : 0;
      const i32 position = InList(items.barPositions, item) ? items.barPositions[size_t(item)] : 0;
      CreateItemBar(i32(slot), maximum, position, {});
    }
  }
}

void CProductionTab::SetItemBarPosition(i32 item, i32 position) {
  if (!InList(items.barPositions, item)) return;
  items.barPositions[size_t(item)] = position;
  const i32 slot = VisibleSlot(item, slots.bars.size());
  if (slot < 0) return;
  // The cast gives null for an empty slot and for a marker bar, so there only the stored position
  // changes.
  if (CProgressBar* bar = dynamic_cast<CProgressBar*>(slots.bars[size_t(slot)].Get())) bar->SetPos(position);
}

namespace {

// Accepts the -1 of VisibleSlot; a slot of 0 or more must already be checked against the bar list,
// as it is indexed directly.
CMarkerBar* SlotMarkerBar(CSlotWidgets& slots, i32 slot) {
  return slot >= 0 ? dynamic_cast<CMarkerBar*>(slots.bars[size_t(slot)].Get()) : nullptr;
}

}  // namespace

// The stored values and the markers of a visible bar share their indexes: both append here, and
// both erase at the same position in RemoveItemMarker. A bar made again from the list after a
// scroll therefore keeps every marker number.
i32 CProductionTab::AddItemMarker(i32 item, i32 value) {
  if (!InList(items.barFlags, item) || !InList(items.markers, item)) return 0;
  std::vector<i32>& values = items.markers[size_t(item)].values;
  const i32 index = i32(values.size());
  values.push_back(value);
  if (CMarkerBar* bar = SlotMarkerBar(slots, VisibleSlot(item, slots.bars.size()))) bar->AddMarker(value);
  return index;
}

void CProductionTab::SetItemMarker(i32 item, i32 marker, i32 value) {
  if (!InList(items.barFlags, item) || !InList(items.markers, item)) return;
  std::vector<i32>& values = items.markers[size_t(item)].values;
  if (!InList(values, marker)) return;
  values[size_t(marker)] = value;
  if (CMarkerBar* bar = SlotMarkerBar(slots, VisibleSlot(item, slots.bars.size()))) bar->SetMarker(marker, value);
}

// Markers after the removed one move down by one, so a caller that keeps marker numbers must lower
// them, as DropMarker does.
void CProductionTab::RemoveItemMarker(i32 item, i32 marker) {
  if (!InList(items.barFlags, item) || !InList(items.markers, item)) return;
  std::vector<i32>& values = items.markers[size_t(item)].values;
  if (!InList(values, marker)) return;
  values.erase(values.begin() + marker);
  if (CMarkerBar* bar = SlotMarkerBar(slots, VisibleSlot(item, slots.bars.size()))) bar->RemoveMarker(marker);
}

// Both icon entries of the slot must exist, since they are indexed unchecked; RefreshSlots and
// SetItemIcons test that before calling.
bool CProductionTab::SlotShowsIcons(i32 slot, const CItemIcons& icons) const {
  for (i32 k = 0; k < 2; ++k) {
    if (bool(slots.icons[size_t(2 * slot + k)]) != (icons.icon[k] >= 0)) return false;
  }
  return true;
}

// Lays the icons out from the right edge leftwards. With the right edge at 100, a margin of 2 and
// icons 16 wide, icon 0 spans 82 to 98 and icon 1 spans 64 to 80.
void CProductionTab::RebuildSlotIcons(i32 slot, const CItemIcons& icons) {
  CDialog* overlay = Overlay(slot);
  const i32 m = i32(float(GetItemMargin()) * UIScaleX);
  const UIRect s = SlotRect(slot);
  i32 anchorRight = s.right;
  const i32 top = s.top + m;
  for (i32 k = 0; k < 2; ++k) {
    const size_t at = size_t(2 * slot + k);
    CloseSlot(slots.icons, at);
    CSkin* skin = icons.icon[k] >= 0 ? ItemTableSkin(icons.icon[k]) : nullptr;
    // A skipped icon leaves anchorRight alone, so icon 1 stands in the corner when there is no
    // icon 0.
    if (skin == nullptr || overlay == nullptr) continue;
    const i32 right = anchorRight - m;
    const UIRect r{right - std::abs(skin->fixedWidth), top, right, top + std::abs(skin->fixedHeight)};
    CItemIconButton* icon = new CItemIconButton;
    if (icon->CreateNarrow("", kIconStyle, r, overlay, kItemIconId + 2 * slot + k, skin)) {
      slots.icons[at].Reset(icon);
      anchorRight = r.left;
    } else {
      icon->Release();
    }
  }
  // Icons made again over a standing caption go beneath it, where the slot was made with them,
  // so that they never cover the caption's text.
  for (i32 k = 1; k >= 0 && overlay != nullptr; --k) {
    if (CButton* icon = slots.icons[size_t(2 * slot + k)].Get()) overlay->MoveChildToFront(icon);
  }
}

void CProductionTab::SetItemIcons(i32 item, i32 icon0, i32 icon1) {
  if (!InList(items.icons, item)) return;
  items.icons[size_t(item)] = CItemIcons{{icon0, icon1}};
  // The icon list holds two entries per slot, so half its length is the number of slots.
  const i32 slot = VisibleSlot(item, slots.icons.size() / 2);
  if (slot < 0 || SlotShowsIcons(slot, items.icons[size_t(item)])) return;
  RebuildSlotIcons(slot, items.icons[size_t(item)]);
}
