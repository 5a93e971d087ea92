// The edit field's right and middle buttons: a multi-line field takes the focus and, with the
// button held, scrolls a line each time the pointer travels far enough from where the drag
// began, the pointer going back there each time; a single-line field tells its window.
#include <algorithm>
#include <cstdlib>

#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kEditLeftHeld = 0x1, kEditRightHeld = 0x2, kEditMiddleHeld = 0x10;
constexpr i32 kEditCursorDragScroll = 2;

float EditDragThreshold() { return 5.0f * UIScaleX; }

}  // namespace

bool CEdit::HoldsParentFocus(bool withCapture) {
  CUIElement* owner = GetParent();
  i32 capture = 0;
  return owner != nullptr && owner->GetFocusedChild(&capture) == this && (!withCapture || capture != 0);
}

i32 CEdit::OnSideButtonDown(u32 message, i32 x, i32 y) {
  if (!IsMultiLine()) return SendToParent(message, PackPoint(x, y)) != 0 ? 1 : 0;
  if (CUIElement* owner = GetParent()) owner->SetFocusedChild(this, 1);
  return 1;
}

i32 CEdit::OnSideButtonUp(u32 message, i32 x, i32 y, u32 keyState) {
  if (!IsMultiLine()) return SendToParent(message, PackPoint(x, y)) != 0 ? 1 : 0;
  const bool dragged = (dragState & kEditDragRunning) != 0;
  dragState = 0;
  CUIElement* owner = GetParent();
  if (!(keyState & kEditLeftHeld) && owner != nullptr) owner->SetFocusedChild(nullptr, 0);
  // A drag scroll is not a click.
  if (!dragged) SendToParent(message, PackPoint(x, y));
  return 1;
}

i32 CEdit::OnRButtonDown(i32 x, i32 y, u32) { return OnSideButtonDown(0x204, x, y); }
i32 CEdit::OnMButtonDown(i32 x, i32 y, u32) { return OnSideButtonDown(0x207, x, y); }
i32 CEdit::OnRButtonUp(i32 x, i32 y, u32 keyState) { return OnSideButtonUp(0x205, x, y, keyState); }
i32 CEdit::OnMButtonUp(i32 x, i32 y, u32 keyState) { return OnSideButtonUp(0x208, x, y, keyState); }

i32 CEdit::GetCursor(i32 x, i32 y, u32 keyState) {
  if (!IsMultiLine()) return CScrollView::GetCursor(x, y, keyState);
  const bool dragging = (keyState & (kEditRightHeld | kEditMiddleHeld)) != 0;
  const bool mayDrag = (controlState & (u32(kEditFocused) | u32(kControlDisabled) | u32(kEditMarkup))) != 0;
  if (!dragging || !mayDrag) {
    dragState = 0;
    if (!(keyState & kEditLeftHeld) && HoldsParentFocus(true)) GetParent()->SetFocusedChild(this, 0);
    return CScrollView::GetCursor(x, y, keyState);
  }
  if (!verticalBar) return -1;
  if (!(dragState & kEditDragArmed)) {
    dragAnchorX = u16(x), dragAnchorY = u16(y);
    dragState = kEditDragArmed;
    if (!HoldsParentFocus(false) && GetParent() != nullptr) GetParent()->SetFocusedChild(this, 1);
    return -1;
  }
  const i32 dx = std::abs(x - i32(dragAnchorX)), dy = std::abs(y - i32(dragAnchorY));
  if (!(dragState & kEditDragRunning)) {
    if (float(std::max(dx, dy) + std::min(dx, dy) / 2) < EditDragThreshold()) return -1;
    dragState |= kEditDragRunning;
  }
  if (float(dy) >= EditDragThreshold()) {
    // Like pulling the page: the pointer above the anchor shows what follows.
    ScrollLines(y < i32(dragAnchorY) ? 1 : -1);
    InputCursorPos.x = i32(dragAnchorX) * 8;
    InputCursorPos.y = i32(dragAnchorY) * 8;
  }
  return kEditCursorDragScroll;
}

void CEdit::SetFocusedChild(CUIElement* child, i32 capture) {
  focusedChild.Reset(child);
  CUIElement* owner = GetParent();
  if (owner == nullptr) return;
  if (child == nullptr && IsReadOnly()) owner->SetFocusedChild(nullptr, 0);
  else owner->SetFocusedChild(this, capture);
}
