// The edit field under the mouse: a click places the caret, and the first click into a
// single-line field that was not focused selects its whole text, so typing replaces it. The
// focus shows the caret; the caret's point places an input method's window.
#include <algorithm>
#include <cstdlib>

#include "ui/dialog.h"
#include "ui/display_item.h"
#include "ui/display_list.h"
#include "ui/edit.h"
#include "ui/ime_support.h"
#include "ui/rich_text_render.h"
#include "ui/skin.h"
#include "ui/ui_font.h"

// Works on what was last painted, not on the text: y picks a line from the display list, x is then
// compared with the rectangles of that line's glyph items. With no look, font or line to go by,
// the answer is -1.
i32 CEdit::CharIndexFromPoint(i32 x, i32 y) {
  if (!(state & kElementCreated) || (state & kElementHidden) || !rect.Contains(x, y)) return -1;
  const CDisplayList* list = GetCurrentLook();
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  if (list == nullptr || list->editLineInfos.GetSize() == 0 || font == nullptr || font->lineHeight <= 0) return -1;
  if (y < list->textTop) return -1;
  const i32 line = (y - list->textTop) / font->lineHeight;
  if (line >= list->editLineInfos.GetSize()) return -1;
  const u64 word = list->editLineInfos[line];
  if (word & kLineEmpty) return -1;
  // A line's word holds where its items end, so its start is the end stored for the line before.
  // If that is 5 and the point hits item 7, the index is firstChar + 2.
  const i32 firstItem = line > 0 ? i32(TextField(list->editLineInfos[line - 1], 0)) : 0;
  const i32 endItem = i32(TextField(word, 0));
  const i32 firstChar = i32(TextField(word, 1)), lastChar = i32(TextField(word, 2));
  const i32 items = list->glyphItems.GetSize();
  if (firstItem >= endItem || firstItem >= items || x < list->glyphItems[firstItem]->rect.left) return firstChar;
  for (i32 k = firstItem; k < endItem && k < items; ++k) {
    const UIRect& r = list->glyphItems[k]->rect;
    if (r.left <= x && x < r.right) return firstChar + (k - firstItem);
  }
  // Reached right of the last glyph, and also when x falls in a gap between two rectangles.
  return lastChar;
}

i32 CEdit::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  if (CUIElement* child = focusedChild.Get()) return child->OnLButtonDown(x, y, keyState);
  CUIElement* owner = GetParent();
  // Must be read before the focus is taken below; afterwards a first click would look like any
  // later one.
  const bool wasFocused = owner != nullptr && owner->GetFocusedChild(nullptr) == this;
  if (owner != nullptr) owner->SetFocusedChild(this, 1);
  if (caret < 0 || (controlState & kControlDisabled) || IsReadOnly()) return 0;
  const i32 index = CharIndexFromPoint(x, y);
  // A click that hits no character leaves the caret where it was.
  if (index != -1) caret = index;
  // An empty text is left out because HasSelection counts a range of 0 to 0 as a selection. A text
  // of 5 characters gets 0 to 5.
  if (!wasFocused && !IsMultiLine() && !HasSelection() && text.Length() > 0) {
    selectionStart = 0, selectionEnd = text.Length();
  }
  Repaint();
  if (IsImeActiveFor(this)) ActiveImeSupport()->PlaceComposition();
  return 1;
}

i32 CEdit::OnLButtonClick(i32 x, i32 y, u32) {
  CUIElement* owner = GetParent();
  if (owner == nullptr || owner->GetFocusedChild(nullptr) != this) return 0;
  // The mask keeps a negative x out of the upper half, which holds y: x 10, y 2 gives 0x2000A.
  return SendToParent(0x210, u32(y) << 16 | (u32(x) & 0xFFFF)) != 0 ? 1 : 0;
}

i32 CEdit::OnFocus(i32 gained) {
  if (!gained) dragState = 0;
  // A text box of laid-out paragraphs has no caret to show.
  if (controlState & kEditMarkup) return 0;
  if (CUIElement* child = focusedChild.Get()) {
    // The child hears of the loss before it is let go.
    child->OnFocus(gained);
    if (!gained) focusedChild.Reset(nullptr);
  }
  if (!(controlState & kControlDisabled)) {
    const u32 before = controlState;
    SetStateBits(kEditFocused, gained);
    if (controlState != before) Repaint();
  }
  Repaint();
  if (!IsReadOnly()) FollowFocusWithIme(gained);
  return 0;
}

void CEdit::FollowFocusWithIme(i32 gained) {
  if (parent == nullptr) return;
  CImeSupport* support = gained ? parent->GetImeSupport() : parent->imeSupport.Get();
  if (support == nullptr) return;
  if (gained) {
    // On loss, support already attached to another field is left alone.
    support->Attach(this);
  } else if (support->edit == this) {
    support->Detach();
  }
}

// With "ab\ncde" and the caret at 5, one line break is passed and lineStart is 3, so x is the
// width of "cd" and y one line down. A caret of -1 counts as 0.
void CEdit::GetCaretPoint(i32* x, i32* y) {
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  // What is painted: a password's stars are measured, not its characters.
  const CWideString& shown = *GetText();
  const i32 end = std::clamp(caret, 0, shown.Length());
  i32 lines = 0, lineStart = 0;
  for (i32 i = 0; i < end; ++i) {
    if (shown[i] == u'\n') ++lines, lineStart = i + 1;
  }
  *x = font != nullptr ? font->MeasureWidth(shown.Text() + lineStart, end - lineStart) : 0;
  *y = font != nullptr ? lines * (font->lineHeight + std::abs(i32(font->shadowY))) : 0;
}
