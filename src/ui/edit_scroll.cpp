// The edit field's scrolling: bars sized to the measured text, offsets taken from them, the
// caret kept in view, and the wheel moving a multi-line field by one line whatever its delta.
// Laid-out paragraphs (a read-only text box of rich text) scroll by pixels and move
// themselves; the bar only follows them.
#include <algorithm>

#include "ui/edit.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/ui_font.h"

namespace {

// Creating a bar narrows the client area, which may call for the other bar: a few rounds
// settle every text; the cap only guards against a skin whose bars never fit.
constexpr i32 kEditBarRounds = 4;

bool BarEnabled(const CScrollViewBar* bar) { return bar != nullptr && !(bar->controlState & kControlDisabled); }

}  // namespace

i32 CEdit::LineHeight() const {
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  return font != nullptr && font->lineHeight > 0 ? font->lineHeight : 1;
}

void CEdit::FitBars() {
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  for (i32 round = 0; round < kEditBarRounds; ++round) {
    UIRect client;
    GetClientRect(&client);
    const RichTextSize size = MeasureRichText(*GetText(), GetTextFlags(), font, client.Width(), nullptr);
    bool again = false;
    const bool hadHorizontal = horizontalBar.Get() != nullptr, hadVertical = verticalBar.Get() != nullptr;
    if (size.width > client.Width()) {
      CreateHorizontalScrollBar(0, size.width - client.Width());
      again |= !hadHorizontal && horizontalBar.Get() != nullptr;
    } else if (BarEnabled(horizontalBar.Get())) {
      CreateHorizontalScrollBar(0, 0);
      again = true;
    }
    if (size.height > client.Height()) {
      if (!hadVertical) {
        CreateVerticalScrollBar(0, 1);
        again |= verticalBar.Get() != nullptr;
      } else {
        // Laid-out paragraphs scroll by pixels, plain text by lines.
        const i32 overflow = size.height - client.Height();
        CreateVerticalScrollBar(0, GetMarkupFlag() ? overflow : overflow / LineHeight() + 1);
      }
    } else if (BarEnabled(verticalBar.Get())) {
      CreateVerticalScrollBar(0, 0);
      again = true;
    }
    if (!again) break;
  }
}

void CEdit::FollowCaret() {
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  UIRect client;
  GetClientRect(&client);
  u64 word = u64(std::max(caret, 0));
  MeasureRichText(*GetText(), GetTextFlags() | kTextEditMode, font, client.Width(), &word);
  const i32 left = i32(TextField(word, 0)), right = i32(TextField(word, 1)), line = i32(TextField(word, 2));
  if ((controlState & kEditAutoHScroll) && (BarEnabled(horizontalBar.Get()) || (controlState & kViewNeverHorizontal))) {
    if (left < horizontalOffset) horizontalOffset = left;
    else if (right > horizontalOffset + client.Width()) horizontalOffset = right - client.Width();
    if (horizontalBar.Get()) horizontalBar->SetPos(horizontalOffset, 1);
  }
  if ((controlState & kEditAutoVScroll) && (BarEnabled(verticalBar.Get()) || (controlState & kViewNeverVertical))) {
    const i32 height = LineHeight();
    const i32 caretY = line * height;
    if (caretY < verticalOffset) {
      verticalOffset = caretY;
      if (verticalBar.Get()) verticalBar->SetPos(line, 1);
    } else if (const i32 shown = client.Height() / height; line >= verticalOffset / height + shown) {
      const i32 top = std::max(line - shown + 1, 0);
      verticalOffset = top * height;
      if (verticalBar.Get()) verticalBar->SetPos(top, 1);
    }
  }
}

void CEdit::UpdateScroll(i32 adjustBars) {
  if (adjustBars && ((controlState & kViewVerticalAlways) ||
                     ((controlState & kViewHorizontalAlways) && !(controlState & kEditWordWrap)))) {
    FitBars();
  }
  horizontalOffset = horizontalBar.Get() ? horizontalBar->GetPos() : 0;
  verticalOffset = verticalBar.Get() && !GetMarkupFlag() ? verticalBar->GetPos() * LineHeight() : 0;
  if (controlState & (kEditAutoHScroll | kEditAutoVScroll)) FollowCaret();
}

i32 CEdit::OnHScroll(i32 position, i32) {
  horizontalOffset = position;
  Repaint();
  return 1;
}

i32 CEdit::OnVScroll(i32 position, i32) {
  if (GetMarkupFlag()) {
    // Laid-out paragraphs scroll themselves: the text is laid out again at the new offset.
    textScrollOffset = -position;
    lineRefresh = 1;
    return 1;
  }
  verticalOffset = position * LineHeight();
  Repaint();
  return 1;
}

i32 CEdit::OnScroll() {
  CScrollViewBar* bar = verticalBar.Get();
  const i32 position = -textScrollOffset;
  if (bar != nullptr && position >= bar->GetMinimum() && position <= bar->GetMaximum()) bar->SetPos(position, 1);
  return 1;
}

i32 CEdit::VerticalStep() { return GetMarkupFlag() ? LineHeight() : 1; }

void CEdit::ScrollLines(i32 lines) {
  if (!verticalBar) return;
  const i32 position = std::clamp(verticalBar->GetPos() + lines * VerticalStep(), verticalBar->GetMinimum(),
                                  verticalBar->GetMaximum());
  if (position == verticalBar->GetPos()) return;
  verticalBar->SetPos(position, 1);
  OnVScroll(position, 1);
}

i32 CEdit::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  if (!IsMultiLine()) return CScrollView::OnMouseWheel(x, y, delta, keyState);
  ScrollLines(delta > 0 ? -1 : 1);
  return 1;
}
