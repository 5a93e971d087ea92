// The production tab page's input: its procedure (scroll buttons, item clicks, right and
// middle clicks, moving on to the next tab), the wheel and scrolling by a right or middle drag.
#include <algorithm>
#include <cstdlib>

#include "hud/game_interface.h"
#include "hud/panel/panel_settings.h"
#include "hud/tabs/production_tab.h"
#include "ui/anim_button.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"

namespace {

enum : u32 {
  kMessageCommand = 0,
  kMessageDestroy = 2,
  kMessageLeftDoubleClick = 515,
  kMessageRightDown = 516,
  kMessageRightUp = 517,
  kMessageMiddleDown = 519,
  kMessageMiddleUp = 520,
};
constexpr i32 kDragCursor = 2;

bool GameRunning() {
  CGameInterface* local = LocalInterface();
  return local != nullptr && local->player != nullptr;
}

// The low half is read as signed, so a point left of the origin stays negative: 0xFFFF gives -1.
// PointY does the same with the high half.
i32 PointX(u32 lParam) { return i32(i16(lParam & 0xFFFF)); }
i32 PointY(u32 lParam) { return i32(i16(lParam >> 16)); }

bool ShiftHeld() { return (InputKeyState & kInputShift) != 0; }

CUIElement* TopLevel(CUIElement* element) {
  while (CUIElement* parent = element->GetParent()) element = parent;
  return element;
}

}  // namespace

// Answers a button slot, not an item; callers add firstVisibleItem. The search ends with the item
// list, so a button left over past the last item is not hit.
i32 CProductionTab::SlotAtPoint(i32 x, i32 y) {
  const i32 count = GetItemCount();
  for (i32 s = 0; s < i32(slots.buttons.size()) && firstVisibleItem + s < count; ++s) {
    CAnimButton* button = slots.buttons[size_t(s)].Get();
    if (button != nullptr && button->rect.Contains(x, y)) return s;
  }
  return -1;
}

// The release must fall inside the client area of the topmost window, not just of this page.
// Answers 1 when the page has moved on to the next tab.
i32 CProductionTab::CycleTabsOnRelease(i32 x, i32 y) {
  if (!AllowsTabCycling() || !TabCycleSwitch) return 0;
  UIRect client;
  TopLevel(this)->GetClientRect(&client);
  if (!client.Contains(x, y)) return 0;
  NextTab();
  return 1;
}

void CProductionTab::ClearDrag() {
  dragTracking = dragging = 0;
  anchorX = anchorY = 0;
  dragDistanceX = dragDistanceY = 0;
}

// The check state belongs to the item and not to the button, so it stays with the item when the
// page scrolls.
void CProductionTab::ToggleItem(i32 slot) {
  const i32 item = firstVisibleItem + slot;
  if (!InList(items.checkStates, item)) return;
  if (CanToggleItem()) items.checkStates[size_t(item)] = items.checkStates[size_t(item)] ? 0 : 1;
  // A refused click must not leave the mark the button gave itself.
  if (InList(slots.buttons, slot) && slots.buttons[size_t(slot)]) ShowCheckState(*slots.buttons[size_t(slot)], item);
}

i32 CProductionTab::Proc(u32 message, u32 wParam, u32 lParam) {
  const i32 x = PointX(lParam), y = PointY(lParam);
  switch (message) {
    case kMessageCommand: {
      const i32 id = i32(wParam);
      if (id == kTabBackButtonId) {
        if (firstVisibleItem != 0) {
          // With shift a whole page is skipped, otherwise one line, and both stop at 0: from item
          // 3 with 4 visible slots the page goes to 0, from item 5 to 1.
          if (ShiftHeld()) firstVisibleItem = firstVisibleItem - visibleSlots > 0 ? firstVisibleItem - visibleSlots : 0;
          else firstVisibleItem = std::max(0, firstVisibleItem - LineLength());
          RefreshItemButtons();
        }
        UpdateScrollButtons();
        return 1;
      }
      if (id == kTabForwardButtonId) {
        ScrollForward(ShiftHeld() ? 1 : 0);
        return 1;
      }
      // Item buttons are numbered from kTabItemButtonId in slot order, so the difference is the
      // slot. Other ids and slots past the last item are refused.
      const i32 slot = id - kTabItemButtonId;
      if (slot < 0 || slot >= visibleSlots || firstVisibleItem + slot >= GetItemCount()) return 0;
      // The toggle comes first, so OnItemClick already finds the new check state. It also works
      // without a running game, while the click itself needs one.
      if (HasToggleItems()) ToggleItem(slot);
      if (GameRunning()) OnItemClick(firstVisibleItem + slot, 0);
      return 1;
    }
    case kMessageDestroy:
      return 1;
    case kMessageLeftDoubleClick: {
      const i32 slot = SlotAtPoint(x, y);
      if (slot < 0) return 0;
      if (GameRunning()) OnItemClick(firstVisibleItem + slot, 1);
      return 1;
    }
    case kMessageRightDown:
    case kMessageMiddleDown:
      // The page keeps the mouse while a drag may follow.
      if (CUIElement* parent = GetParent()) parent->SetFocusedChild(this, 1);
      return 1;
    case kMessageRightUp: {
      if (CUIElement* parent = GetParent()) parent->SetFocusedChild(nullptr, 0);
      // A press that stayed below the drag threshold has not set dragging and still counts as a
      // click.
      if (dragging) {
        ClearDrag();  // the release ends the drag and is no click
        return 0;
      }
      const i32 slot = SlotAtPoint(x, y);
      // The item is asked first; if it answers 0, the same click may switch to the next tab.
      if (slot >= 0 && GameRunning() && OnItemRightClick(firstVisibleItem + slot)) return 1;
      return CycleTabsOnRelease(x, y);
    }
    case kMessageMiddleUp:
      if (CUIElement* parent = GetParent()) parent->SetFocusedChild(nullptr, 0);
      if (dragging) return 0;
      return CycleTabsOnRelease(x, y);
    default:
      return 0;
  }
}

i32 CProductionTab::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  UIRect client;
  GetClientRect(&client);
  if (!client.Contains(x, y)) return CTabPage::OnMouseWheel(x, y, delta, keyState);
  if (delta <= 0) {
    ScrollForward(0);
  } else {
    ScrollBack(0);
  }
  return 1;
}

// Runs the drag as the pointer is polled: the first call with a button held sets the anchor, later
// calls wait for enough movement, and from then on movement scrolls the page. Letting go of both
// buttons resets it.
i32 CProductionTab::GetCursor(i32 x, i32 y, u32 keyState) {
  if (!(keyState & (kInputRightButton | kInputMiddleButton))) {
    ClearDrag();
    return CTabPage::GetCursor(x, y, keyState);
  }
  if (!dragTracking) {
    ClearDrag();
    dragTracking = 1;
    anchorX = x, anchorY = y;
    return -1;
  }
  if (!dragging) {
    const i32 dx = std::abs(x - anchorX), dy = std::abs(y - anchorY);
    // The distance is estimated as the longer side plus half the shorter. At scale 1 a move of 4
    // and 2 gives 5 and starts the drag.
    if (std::max(dx, dy) + std::min(dx, dy) / 2 < i32(5 * UIScaleX)) return -1;
    dragging = 1;
    anchorX = x, anchorY = y;
  } else {
    i32& distance = fillOrder == 0 ? dragDistanceY : dragDistanceX;
    // The pointer is put back on the anchor below, so this difference is the movement since the
    // last call and has to be summed.
    distance += fillOrder == 0 ? y - anchorY : x - anchorX;
    const i32 step = (fillOrder == 0 ? itemWidth : itemHeight) / 3;
    // The minimum of 1 keeps a resting mouse from scrolling when the items are smaller than 3
    // pixels.
    if (std::abs(distance) >= std::max(step, 1)) {
      const i32 moved = distance;
      distance = 0;
      // Like pulling the items: moving up shows the ones further on.
      if (moved < 0) ScrollForward(0);
      else ScrollBack(0);
    }
  }
  // The pointer goes back to where the drag began.
  InputCursorPos.x = anchorX * 8;
  // The stored cursor position counts eighths of a pixel, hence the factor.
  InputCursorPos.y = anchorY * 8;
  return kDragCursor;
}
