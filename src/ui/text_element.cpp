// Tooltips: creation beside an anchor, suppression by the owner and the hover tracking.
#include "ui/text_element.h"

#include <algorithm>

#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

constexpr u32 kStyleAlignMask = 0x1F;
constexpr i32 kPointerGapUnits = 24;

}  // namespace

CTextElement::~CTextElement() = default;

i32 CTextElement::OnRemove() {
  tipState &= ~kTipOpen;
  return 1;
}

// Centred is the absence of both side flags, and it wins if the right bit is set too.
u32 CTextElement::GetTextFlags() {
  u32 flags = kTextLeft;
  if (tipState & kTipCentred) flags = 0;
  else if (tipState & kTipRight) flags = kTextRight;
  if (tipState & kTipMarkup) flags |= kTextMarkup;
  return flags;
}

i32 CTextElement::Close() {
  tipState &= ~kTipOpen;
  CUIManager::RemoveWindow(this);
  return 1;
}

i32 CTextElement::Create(const CWideString& newText, const UIRect& newAnchor, u32 style, CSkin* newSkin,
                         const UIRect* position, CUIElement* newOwner) {
  anchor = newAnchor;
  text = newText;
  owner = newOwner;
  hoverTick = -1;
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultTipSkin);
  CUIFont* font = newSkin != nullptr ? newSkin->GetPartFont(0) : nullptr;
  // Markup has one bit in the style and another in tipState, so it is translated here and again
  // below.
  const RichTextSize size = MeasureRichText(text, (style & kTipStyleMarkup) ? u32(kTextMarkup) : 0u, font, 0, nullptr);
  const UIRect& at = position != nullptr ? *position : anchor;
  UIRect r;
  r.left = at.left, r.top = at.top;
  // The skin's fixed size is subtracted: with a fixedWidth of -8, a text 100 wide gets a rectangle
  // 108 wide.
  r.right = r.left + size.width - (newSkin != nullptr ? newSkin->fixedWidth : 0);
  r.bottom = r.top + size.height - (newSkin != nullptr ? newSkin->fixedHeight : 0);
  tipState = kTipOpen | kTipHidden;
  const u32 align = style & kStyleAlignMask;
  if (align == 1) tipState |= kTipCentred;
  else if (align == 2) tipState |= kTipRight;
  if (style & kTipStyleMarkup) tipState |= kTipMarkup;
  if (CUIElement::Create(r, newSkin) == 0) return 0;
  CUIManager::PushWindow(this);
  Repaint();
  return 1;
}

i32 CTextElement::AttachToControl(const CWideString& newText, CControl* control, u32 style, CSkin* newSkin,
                                  const UIRect* position) {
  if (control == nullptr || Create(newText, control->rect, style, newSkin, position, control) == 0) return 0;
  control->attachedText.Reset(this);
  return 1;
}

i32 CTextElement::SetVisible(i32 allow) {
  if (allow) {
    tipState &= ~kTipSuppressed;
  } else if (IsShown()) {
    // Hiding must happen here: with hoverTick reset below, StopHover returns at once and would
    // leave the tooltip showing.
    tipState |= kTipHidden | kTipSuppressed;
    Repaint();
  } else {
    tipState |= kTipSuppressed;
  }
  hoverTick = -1;
  return 1;
}

i32 CTextElement::StopHover() {
  // A hoverTick of -1 means no hover is being tracked, so there is nothing to hide.
  if (hoverTick == -1) return 1;
  hoverTick = -1;
  if (!(tipState & kTipHidden)) {
    tipState |= kTipHidden;
    Repaint();
  }
  return 1;
}

i32 CTextElement::OnTimer(u32 tick) {
  if (tipState & kTipSuppressed) return StopHover();
  // The cursor position counts eighths of a pixel: 804 becomes 100.
  const i32 x = InputCursorPos.x / 8, y = InputCursorPos.y / 8;
  if (!anchor.Contains(x, y)) return StopHover();
  if (owner != nullptr && CUIManager::ElementFromPoint(x, y) != owner) return StopHover();
  if (hoverTick == -1) {
    hoverX = x, hoverY = y;
    hoverTick = i32(tick);
    return 1;
  }
  // Only a later tick shows the tooltip. With a hover begun at 500, more calls at 500 just follow
  // the pointer, and the call at 501 goes on to place it.
  if (hoverTick >= i32(tick)) {
    if (x != hoverX || y != hoverY) hoverX = x, hoverY = y, hoverTick = i32(tick);
    return 1;
  }
  // Once shown, it stays where it was placed and does not follow the pointer.
  if (!(tipState & kTipHidden)) return 1;
  // Beside the pointer and whole on the display: below the pointer, above it where the bottom
  // would cut it; starting at the pointer, ending there where the right edge would cut it, so
  // that neither the edge nor the pointer's arrow hides its end; never past the top or the left.
  const i32 width = rect.Width(), height = rect.Height();
  const i32 gap = i32(UIScaleY * float(kPointerGapUnits));
  const i32 screenWidth = UIScreenWidth(), screenHeight = UIScreenHeight();
  // With a screen 768 high, y 740, gap 24 and height 20, the bottom would be 784, so the top
  // becomes 720.
  i32 top = y + gap + height > screenHeight ? y - height : y + gap;
  i32 left = x + width > screenWidth ? x - width : x;
  // The clamp to 0 comes last, so a tooltip wider than the screen still shows its start.
  left = std::max(0, std::min(left, screenWidth - width));
  top = std::max(0, std::min(top, screenHeight - height));
  tipState &= ~kTipHidden;
  // Move takes an offset: from left 100 to left 130 is 30.
  Move(left - rect.left, top - rect.top);
  Repaint();
  return 1;
}
