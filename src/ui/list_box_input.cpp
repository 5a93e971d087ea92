// The list box's selection and input: the four selection modes, clicks, the wheel, keys, the
// drag scroll with the right or middle button, the focus rules and the messages.
#include <algorithm>
#include <cstdlib>

#include "ui/dialog.h"
#include "ui/ime_support.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kKeyLeft = 0x1, kKeyRight = 0x2, kKeyShift = 0x4, kKeyControl = 0x8, kKeyMiddle = 0x10;
// Prior and Next are the Windows names for Page Up and Page Down.
constexpr u32 kVkPrior = 0x21, kVkNext = 0x22, kVkUp = 0x26, kVkDown = 0x28;
constexpr u32 kCharacterEnter = 13;
constexpr i32 kCursorDragScroll = 2;

// The drag scroll's threshold: five dialog units.
float DragThreshold() { return 5.0f * UIScaleX; }

}  // namespace

i32 CListBox::Notify(u32 code, u32 argument) {
  // The candidate list of the input method: a chosen row picks that candidate. Only a choice
  // carries a row; the other notifications' arguments are scroll positions and points.
  CImeSupport* support = parent != nullptr ? parent->imeSupport.Get() : nullptr;
  // The code is tested first, so SelectCandidate runs for a choice alone. The list hides when a
  // candidate was taken, and the message still goes out afterwards.
  if (code == kListMessageChosen && support != nullptr && support->SelectCandidate(this, i32(argument))) Show(0);
  return SendToTopLevel(code, u32(controlId), argument);
}

// The index must be a row and the mode one of the two multiple ones, since the flag array is
// filled only there. The result tells whether the flag changed, which ClickExtended uses to report
// only real changes.
bool CListBox::SetFlag(i32 index, bool select) {
  if (selected[index] == (select ? 1 : 0)) return false;
  selected[index] = select ? 1 : 0;
  ShowRowSelection(index);
  return true;
}

i32 CListBox::SetCurSel(i32 index) {
  if (Mode() != kListSingle || index < -1 || index >= GetCount()) return -1;
  if (index != currentIndex) {
    const i32 old = currentIndex;
    // ShowRowSelection asks IsSelected, which compares with currentIndex, so the old row must stop
    // being current before it is redrawn. An old index of -1 finds no element and draws nothing.
    currentIndex = -1;
    ShowRowSelection(old);
    currentIndex = index;
    ShowRowSelection(index);
  }
  // Runs for an unchanged index too, so choosing the current row again scrolls it back into view.
  if (index >= 0) EnsureVisible(index);
  return index;
}

i32 CListBox::SetSel(i32 index, i32 select) {
  if ((Mode() != kListMultiple && Mode() != kListExtended) || index < -1 || index >= GetCount()) return -1;
  if (index >= 0) {
    SetFlag(index, select != 0);
    return 1;
  }
  // SetFlag skips rows that already have the wanted state, so only changed rows in view repaint.
  for (i32 i = 0; i < GetCount(); ++i) SetFlag(i, select != 0);
  return 1;
}

// Tests the elements' real rectangles, so rows of different heights are told apart, unlike in
// ItemFromPoint. Rows out of view cannot be hit.
i32 CListBox::RowAtPoint(i32 x, i32 y) const {
  for (i32 k = rows.GetSize() - 1; k >= 0; --k) {
    if (rows[k]->rect.Contains(x, y)) return topIndex + k;
  }
  return -1;
}

bool CListBox::HoldsDialogCapture() {
  i32 capture = 0;
  // Being the dialog's focused child is not enough: the capture that came with it must be set as
  // well.
  return parent != nullptr && GetParent()->GetFocusedChild(&capture) == this && capture != 0;
}

i32 CListBox::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  if (focusedChild) {
    // The extra reference keeps the child alive during the call, in case its handler clears or
    // replaces focusedChild.
    CRefPtr<CUIElement> held = focusedChild;
    return held->OnLButtonDown(x, y, keyState);
  }
  // Focus and capture are taken before the mode is looked at, so a list without selection gets
  // them too.
  if (parent != nullptr) GetParent()->SetFocusedChild(this, 1);
  if (Mode() == kListNoSelection) return 0;
  const i32 row = RowAtPoint(x, y);
  if (row < 0) return rows.GetSize() > 0 ? 1 : 0;
  switch (Mode()) {
    case kListSingle:
      if (row != currentIndex) SetCurSel(row);
      // Sent even when the clicked row was already the current one, so a repeated click counts as
      // a choice.
      Notify(kListMessageChosen, u32(row));
      return 1;
    case kListMultiple:
      SetFlag(row, !IsSelected(row));
      Notify(kListMessageChosen, u32(row));
      return 1;
    default:
      return ClickExtended(row, keyState);
  }
}

i32 CListBox::ClickExtended(i32 row, u32 keyState) {
  // The current row is the anchor of a Shift click and does not move with it, so several Shift
  // clicks span from the same row.
  const i32 anchor = currentIndex;
  if ((keyState & kKeyShift) && anchor >= 0) {
    if (anchor == row) return 1;
    const i32 low = std::min(anchor, row), high = std::max(anchor, row);
    // Ascending: deselections before the span, the span's selections, deselections after it.
    for (i32 i = 0; i < GetCount(); ++i) {
      bool changed = false;
      // The anchor keeps its flag. With anchor 2, a Shift click on 5 selects 3, 4 and 5 and clears
      // every other row but 2; with Ctrl held too, the rows outside the span stay as they are.
      if (i == anchor) continue;
      if (i >= low && i <= high) changed = SetFlag(i, true);
      else if (!(keyState & kKeyControl)) changed = SetFlag(i, false);
      if (changed) Notify(kListMessageChosen, u32(i));
    }
    return 1;
  }
  if (keyState & kKeyControl) {
    // A Ctrl click flips one row and makes it the anchor for the next Shift click, even when it
    // has just been deselected.
    currentIndex = row;
    SetFlag(row, !IsSelected(row));
    Notify(kListMessageChosen, u32(row));
    return 1;
  }
  for (i32 i = 0; i < GetCount(); ++i) {
    // The clicked row is cleared along with the rest, so if it was selected it is reported here
    // and again below.
    if (SetFlag(i, false)) Notify(kListMessageChosen, u32(i));
  }
  currentIndex = row;
  SetFlag(row, true);
  Notify(kListMessageChosen, u32(row));
  return 1;
}

i32 CListBox::OnLButtonUp(i32 x, i32 y, u32 keyState) {
  if (focusedChild) {
    CRefPtr<CUIElement> held = focusedChild;
    return held->OnLButtonUp(x, y, keyState);
  }
  // Ends the capture in both cases; the list remains the dialog's focused child only if it keeps
  // the focus.
  if (parent != nullptr) GetParent()->SetFocusedChild((controlState & kListKeepsFocus) ? this : nullptr, 0);
  return 0;
}

i32 CListBox::OnLButtonDblClk(i32 x, i32 y, u32) {
  if (RowAtPoint(x, y) < 0) return 0;
  // The message carries the point, not the row; a receiver that needs the row has to look it up.
  return Notify(kListMessageActivated, PackPoint(x, y));
}

i32 CListBox::OnRButtonDown(i32, i32, u32) {
  // Takes the capture without starting a drag; GetCursor arms that while the button is held.
  if (parent != nullptr) GetParent()->SetFocusedChild(this, 1);
  return 1;
}

i32 CListBox::OnMButtonDown(i32, i32, u32) {
  if (parent != nullptr) GetParent()->SetFocusedChild(this, 1);
  return 1;
}

i32 CListBox::OnButtonUp(u32 message, i32 x, i32 y, u32 keyState) {
  // Read before the next line clears the drag bits, as the return value depends on it.
  const bool dragged = (controlState & kListDragRunning) != 0;
  controlState &= ~u32(kListDragArmed | kListDragRunning);
  // While the left button is still down the focus and capture stay for it.
  if (!(keyState & kKeyLeft)) SetFocusedChild(nullptr, 0);
  // A drag scroll is not a click.
  return dragged ? 1 : Notify(message, PackPoint(x, y));
}

i32 CListBox::OnRButtonUp(i32 x, i32 y, u32 keyState) { return OnButtonUp(kListMessageRightClick, x, y, keyState); }
i32 CListBox::OnMButtonUp(i32 x, i32 y, u32 keyState) { return OnButtonUp(kListMessageMiddleClick, x, y, keyState); }

// Doubles as the drag scroll's engine. The first call with the right or middle button held, in a
// focused list, stores the anchor; later calls wait until the pointer has moved far enough, and
// then scroll.
i32 CListBox::GetCursor(i32 x, i32 y, u32 keyState) {
  if ((keyState & (kKeyRight | kKeyMiddle)) && (controlState & kListFocused)) {
    if (!(controlState & kListDragArmed)) {
      dragAnchorX = u16(x), dragAnchorY = u16(y);
      controlState |= kListDragArmed;
      if (!HoldsDialogCapture() && parent != nullptr) GetParent()->SetFocusedChild(this, 1);
      return -1;
    }
    const i32 dx = std::abs(x - i32(dragAnchorX)), dy = std::abs(y - i32(dragAnchorY));
    if (!(controlState & kListDragRunning)) {
      // Approximates the distance without a square root, as the longer side plus half the shorter:
      // 6 across and 4 down give 8.
      if (float(std::max(dx, dy) + std::min(dx, dy) / 2) <= DragThreshold()) return -1;
      controlState |= kListDragRunning;
      return kCursorDragScroll;
    }
    // Once the drag runs, only vertical movement scrolls, and it must pass the threshold on its
    // own.
    if (rows.GetSize() > 0 && float(dy) > DragThreshold()) {
      // Like pulling the rows: the pointer below the anchor shows the rows above.
      ScrollTo(y >= i32(dragAnchorY) ? topIndex - 1 : topIndex + 1);
      // The pointer goes back to the anchor, so each further move scrolls one row at most.
      InputCursorPos.x = i32(dragAnchorX) * 8;
      InputCursorPos.y = i32(dragAnchorY) * 8;
    }
    return kCursorDragScroll;
  }
  // Reached without a drag button or without focus. Dropping both bits makes the next drag start
  // from a fresh anchor.
  controlState &= ~u32(kListDragArmed | kListDragRunning);
  // Gives back a capture that outlived its button, while the list stays the focused child.
  if (!(keyState & kKeyLeft) && HoldsDialogCapture()) GetParent()->SetFocusedChild(this, 0);
  if (!focusedChild) return -1;
  CRefPtr<CUIElement> held = focusedChild;
  return held->GetCursor(x, y, keyState);
}

i32 CListBox::OnMouseWheel(i32, i32, i32 delta, u32) {
  // One row per call however large delta is; a delta of 0 counts as downward.
  ScrollTo(delta <= 0 ? topIndex + 1 : topIndex - 1);
  return 1;
}

// Needs a valid current row, which OnKeyDown has checked.
i32 CListBox::KeyExtended(u32 virtualKey, u32 modifiers) {
  const i32 last = GetCount() - 1;
  if (modifiers & kKeyShift) {
    if (virtualKey == kVkUp && currentIndex > 0) {
      --currentIndex;
      // Shift with an arrow flips the row arrived at, so stepping onto a selected row deselects
      // it.
      SetFlag(currentIndex, !IsSelected(currentIndex));
    } else if (virtualKey == kVkDown && currentIndex < last) {
      ++currentIndex;
      SetFlag(currentIndex, !IsSelected(currentIndex));
    }
  } else {
    i32 target = currentIndex;
    if (virtualKey == kVkUp) target = currentIndex - 1;
    else if (virtualKey == kVkDown) target = currentIndex + 1;
    else if (virtualKey == kVkPrior) target = 0;
    else if (virtualKey == kVkNext) target = last;
    // A target past either end is dropped and the selection stays. Otherwise only the old current
    // row is cleared, not the whole selection.
    if (target != currentIndex && target >= 0 && target <= last) {
      SetFlag(currentIndex, false);
      currentIndex = target;
      SetFlag(currentIndex, true);
    }
  }
  // Runs even when no key matched, so the current row comes back into view.
  EnsureVisible(currentIndex);
  return 1;
}

i32 CListBox::OnKeyDown(u32 key, u32 modifiers) {
  // Without a current row no key is handled, not even Enter.
  if (currentIndex < 0 || currentIndex >= GetCount()) return 0;
  const i32 topBefore = topIndex;
  // The key word holds the virtual key in its low byte and the character in the next, where Enter
  // is looked for.
  const u32 virtualKey = key & 0xFF;
  i32 result = 1;
  if (((key >> 8) & 0xFF) == kCharacterEnter) {
    if (const CListBoxRow* row = RowElementOf(currentIndex)) {
      // The message expects a point, so the middle of the row's element stands in for the pointer.
      // A current row out of view has no element and sends no activation.
      return Notify(kListMessageActivated,
                    PackPoint((row->rect.left + row->rect.right) / 2, (row->rect.top + row->rect.bottom) / 2));
    }
  } else if (Mode() == kListSingle) {
    i32 target = currentIndex;
    if (virtualKey == kVkUp) target = std::max(currentIndex - 1, 0);
    else if (virtualKey == kVkDown) target = std::min(currentIndex + 1, GetCount() - 1);
    else if (virtualKey == kVkPrior) target = 0;
    else if (virtualKey == kVkNext) target = GetCount() - 1;
    // Targets are held within the rows, so an arrow at either end leaves the current row and sends
    // no choice.
    if (target != currentIndex) {
      SetCurSel(target);
      Notify(kListMessageChosen, u32(currentIndex));
    }
  } else if (Mode() == kListExtended) {
    result = KeyExtended(virtualKey, modifiers);
  }
  // SetCurSel and KeyExtended scroll through EnsureVisible, which sends nothing, so a changed top
  // row is reported here, after any choice.
  if (topIndex != topBefore) Notify(kMessageScrolled, u32(topIndex));
  return result;
}

i32 CListBox::OnFocus(i32 gained) {
  CScrollView::OnFocus(gained);
  // GetCursor starts a drag only with this bit set; losing the focus also cancels a drag under
  // way.
  if (gained) controlState |= kListFocused;
  else controlState &= ~u32(kListFocused | kListDragArmed | kListDragRunning);
  Repaint();
  return 1;
}

void CListBox::SetFocusedChild(CUIElement* child, i32 capture) {
  focusedChild.Reset(child);
  if (parent == nullptr) return;
  // A child's focus reaches the dialog as the list's own. When the child goes away, the dialog's
  // focus is cleared unless the list keeps it, in which case the list stays focused with the given
  // capture.
  if (child == nullptr && !(controlState & kListKeepsFocus)) GetParent()->SetFocusedChild(nullptr, 0);
  else GetParent()->SetFocusedChild(this, capture);
}

i32 CListBox::Enable(i32 enable) {
  i32 capture = 0;
  // A disabled list gives the focus up even when it keeps it after clicks: it takes no keys.
  if (!enable && parent != nullptr && GetParent()->GetFocusedChild(&capture) == this) {
    // Goes straight to the dialog, because the list's own SetFocusedChild would hold on to the
    // focus when kListKeepsFocus is set.
    focusedChild.Release();
    GetParent()->SetFocusedChild(nullptr, 0);
  }
  return CControl::Enable(enable);
}
