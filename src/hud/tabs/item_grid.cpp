// The grid of item buttons of a production tab page: one animated button per visible slot,
// with the corner icons, caption and right label standing in its caption window.
#include <algorithm>

#include "hud/panel/child_controls.h"
#include "hud/panel/portrait_button.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/panel/text_wrap.h"
#include "hud/tabs/item_widgets.h"
#include "hud/tabs/production_tab.h"
#include "hud/tabs/tab_layout.h"
#include "ui/anim_button.h"
#include "ui/control.h"
#include "ui/skin_set.h"

namespace {

// Builds and closes the widgets of a page's visible slots. CreateItemButtons closes the old ones,
// then calls MakeSlotWidgets for each item on show and, on a page that scrolls, for the slots left
// over. A slot is a place in the window and an item a place in the lists; they differ by
// firstVisibleItem. HandItemModel fetches an item's meshes when it is first shown, so items never
// scrolled into view load none.
constexpr u32 kItemButtonStyle = 0x90000000;
constexpr u32 kVisibleStyle = 0x10000000;  // a filler is made without it
constexpr u32 kAutomaticCheckBox = 3;      // the button kind of the style's low bits
constexpr u32 kCaptionStyle = 0x90800000;
constexpr u32 kLeftCaptionStyle = 12, kRightCaptionStyle = 2;
constexpr i32 kCaptionId = 0x6280;  // + slot
constexpr i32 kCaptionLines = 4;

template <class T>
void CloseAll(std::vector<CRefPtr<T>>& list) {
  for (CRefPtr<T>& widget : list) {
    if (widget) widget->Close();
  }
  list.clear();
}

}  // namespace

// Captions, labels, bars and icons go before the buttons, since the captions are made inside a
// window that stands on the button.
void CProductionTab::CloseSlotWidgets() {
  CloseTooltips();
  CloseAll(slots.captions);
  CloseAll(slots.rightLabels);
  CloseAll(slots.bars);
  CloseAll(slots.icons);
  CloseAll(slots.buttons);
}

u32 CProductionTab::ItemButtonStyle() {
  return HasToggleItems() ? kItemButtonStyle | kAnimStyleAllowChecks | kAutomaticCheckBox : kItemButtonStyle;
}

void CProductionTab::ShowCheckState(CAnimButton& button, i32 item) {
  if (HasToggleItems()) button.SetCheck(InList(items.checkStates, item) && items.checkStates[size_t(item)] != 0);
}

void CProductionTab::GridOrigin(i32& x, i32& y) {
  UIRect holder;
  CUIElement* parent = GetParent();
  (parent != nullptr ? parent : this)->GetInnerRect(&holder);
  x = holder.left + gridOriginX;
  y = holder.top + gridOriginY;
}

// With turn set the portrait receives the whole model, rotation included; without it only meshes,
// colour and view are replaced.
void CProductionTab::HandItemModel(CAnimButton& button, i32 item, bool turn) {
  if (!InList(items.meshesCreated, item)) return;
  // The tab bar may have let the handles go while the items stay listed: such an item shows
  // no meshes until its page is rebuilt.
  const bool handles = InList(items.meshes, item);
  // The flag marks the fetch as done even when GetItemMeshes returned null, so an item without a
  // model is not asked for again at each call.
  if (!items.meshesCreated[size_t(item)] && handles) {
    items.viewRecords[size_t(item)] = GetItemMeshes(item, items.meshes[size_t(item)]);
    items.meshesCreated[size_t(item)] = 1;
  }
  CPortraitModel model;
  if (handles) model.meshes = items.meshes[size_t(item)];
  model.colour = u8(GetSideColor(item));
  model.rotation[0] = GetItemRotation(item);
  ChooseModelView(model, items.viewRecords[size_t(item)]);
  if (turn) {
    HandModelToPortrait(button, model);
    return;
  }
  // A refresh keeps the turning the button was made with.
  CRefCounted* meshes[kInterfaceMeshSlots] = {};
  // Bounded by both slot counts; places beyond the portrait's meshes stay null.
  for (i32 i = 0; i < kPortraitMeshSlots && i < kInterfaceMeshSlots; ++i) meshes[i] = model.meshes.slots[i].Get();
  button.SetFrames(meshes, model.colour, model.view[0], model.view[1], model.view[2], model.view[3], model.view[4]);
}

// Makes everything that stands in one slot; a negative item makes a hidden filler.
void CProductionTab::MakeSlotWidgets(i32 slot, i32 item, i32 originX, i32 originY) {
  const bool filler = item < 0;
  const i32 gx = TabGridGap(GetGridMarginX(), UIScaleX), gy = TabGridGap(GetGridMarginY(), UIScaleX);
  // Fill order 0 runs along the rows: with 3 columns, slot 4 lands in column 1, row 1. Otherwise
  // it runs down the columns: with 2 rows, slot 4 lands in column 2, row 0.
  const i32 column = fillOrder == 0 ? slot % columns : slot / rows;
  const i32 row = fillOrder == 0 ? slot / columns : slot % rows;
  const i32 left = originX + column * (gx + itemWidth), top = originY + row * (gy + itemHeight);
  const UIRect buttonRect{left, top, left + itemWidth, top + itemHeight};

  const size_t at = size_t(slot);
  // Slots have to be made in ascending order, because resizing to slot + 1 would cut off any later
  // ones.
  slots.buttons.resize(at + 1);
  CAnimButton* button = MakeChild(slots.buttons[at], [&](CAnimButton& b) {
    return b.Create(filler ? ItemButtonStyle() & ~kVisibleStyle : ItemButtonStyle(), buttonRect, this, kTabItemButtonId + slot,
                    ItemTableSkin(GetItemButtonSkin()));
  });
  if (button != nullptr && !filler) {
    button->Enable(InList(items.activeFlags, item) && items.activeFlags[size_t(item)] != 0);
    ShowCheckState(*button, item);
    HandItemModel(*button, item, true);
  } else if (button != nullptr) {
    // A filler has no item of its own, so it takes the rotation of item 0 and the default view.
    CPortraitModel turning;
    turning.rotation[0] = GetItemRotation(0);
    ChooseModelView(turning, nullptr);
    button->SetRotation(turning.rotation[0], turning.rotation[1], turning.rotation[2]);
  }

  const UIRect s = SlotRect(slot);
  if (HasCornerIcons()) {
    // Two icons per slot: slot 2 needs a list of 6 and owns places 4 and 5.
    slots.icons.resize(2 * at + 2);
    if (!filler && InList(items.icons, item)) RebuildSlotIcons(slot, items.icons[size_t(item)]);
  }
  // The tooltip is wrapped to the width from before the caption is made.
  if (!filler && button != nullptr && ItemsHaveTooltips()) slots.tooltips.push_back(BuildItemTooltip(item, *button));
  if (HasCaptions()) {
    textWidth = s.right - s.left;
    CWideString text = !filler && InList(items.captions, item) ? items.captions[size_t(item)] : CWideString();
    if (!text.IsEmpty()) WrapText(text, textWidth, ItemTableSkin(kItemLabelSkin), -1, 1);
    const UIRect r{s.left, s.top, s.right, s.top + kCaptionLines * ItemLabelTextHeight()};
    const u32 style = kCaptionStyle | (UsesLeftCaptionStyle() ? kLeftCaptionStyle : kRightCaptionStyle);
    slots.captions.resize(at + 1);
    MakeChild(slots.captions[at], [&](CStatic& c) {
      return c.CreateAligned(text, style, r, Overlay(slot), kCaptionId + slot, ItemTableSkin(kItemLabelSkin));
    });
  }
  if (HasRightTexts()) {
    slots.rightLabels.resize(at + 1);
    PlaceRightLabel(slot, s.bottom);  // a filler's item has no text
  }
  if (HasItemBars()) slots.bars.resize(at + 1);
}

void CProductionTab::CreateItemButtons() {
  CloseSlotWidgets();
  i32 originX = 0, originY = 0;
  GridOrigin(originX, originY);
  const i32 count = GetItemCount();
  // The last page may be short: with 8 items, 6 slots and first item 4, items 4 to 7 fill slots 0
  // to 3.
  const i32 end = std::min(firstVisibleItem + visibleSlots, count);
  i32 slot = 0;
  for (i32 item = firstVisibleItem; item < end; ++item, ++slot) MakeSlotWidgets(slot, item, originX, originY);
  // Only a list longer than the window gets fillers, here for slots 4 and 5; a list that fits
  // leaves its free slots without widgets, and AddItem makes them as items arrive.
  if (count > visibleSlots) {
    for (; slot < visibleSlots; ++slot) MakeSlotWidgets(slot, -1, originX, originY);
  }
  if (HasItemBars()) RecreateItemBars();
}
