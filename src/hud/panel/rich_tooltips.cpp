// The rich tooltips: the width tag, the fixed-width layout that grows upwards, the extended
// text that follows the short one, and the tooltip at the cursor.
#include "hud/panel/rich_tooltips.h"

#include <string_view>
#include <vector>

#include "hud/game_interface.h"
#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

// Lays out, places and times the panels' tooltips. A text with a width tag gets a fixed content
// width, has its wrapped height measured while painting and is then sized upwards from its bottom
// edge; other texts are sized by their own measure. The timer methods check the mouse against the
// anchor or the owner, let HoverWaiting run out and then clear kTipHidden, the flag that holds a
// tooltip back. The extended kind swaps its two texts through SetText, which lays the tooltip out
// again.
constexpr std::u16string_view kWidthTag = u"<d=";
constexpr std::u16string_view kFloatEnd = u"<p/>";
constexpr u32 kAlignMask = 0x1F;
constexpr i32 kPointerGapUnits = 24;
// The height the element is made with before its text is laid out.
constexpr i32 kStartHeight = 10;

std::u16string_view TipView(const CWideString& text) { return {text.Text(), size_t(text.Length())}; }

i32 TipMagnitude(i32 v) { return v < 0 ? -v : v; }

// The division by 8 brings the input position to the units of the tooltip rectangles: 800 becomes
// 100.
i32 TipMouseX() { return InputCursorPos.x / 8; }
i32 TipMouseY() { return InputCursorPos.y / 8; }

bool TooltipModeOn() {
  CGameInterface* local = LocalInterface();
  return local != nullptr && local->cursorTooltipMode != 0;
}

}  // namespace

// On a screen 1024 wide, "<d=300" gives 300, "<d=-5" gives 1 and "<d=99999" gives 1024. Only the
// first tag is looked at, and width stays untouched when the answer is false.
bool FindTooltipWidthTag(const CWideString& text, i32& width) {
  const std::u16string_view view = TipView(text);
  const size_t at = view.find(kWidthTag);
  if (at == std::u16string_view::npos) return false;
  size_t i = at + kWidthTag.size();
  bool negative = false;
  if (i < view.size() && (view[i] == u'-' || view[i] == u'+')) negative = view[i++] == u'-';
  if (i >= view.size() || view[i] < u'0' || view[i] > u'9') return false;
  i64 value = 0;
  const i64 limit = UIScreenWidth() > 0 ? UIScreenWidth() : 1;
  for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i) {
    value = value * 10 + (view[i] - u'0');
    // Capping inside the loop keeps a long run of digits from overflowing value.
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  width = i32(value < 1 ? 1 : value > limit ? limit : value);
  return true;
}

CWideString MoveFloatEndToTail(const CWideString& text) {
  const std::u16string_view view = TipView(text);
  const size_t at = view.find(kFloatEnd);
  // The marker is four characters long, so in a text of length 10 one found at 6 already ends it,
  // while one at 5 is moved: "a<p/>b" becomes "ab<p/>".
  if (at == std::u16string_view::npos || i32(at) >= text.Length() - 4) return text;
  CWideString moved = text.Head(i32(at));
  moved.Append(text.SubstringFrom(i32(at + kFloatEnd.size())));
  moved.Append(kFloatEnd.data(), i32(kFloatEnd.size()));
  return moved;
}

i32 CRichTooltip::Create(const CWideString& newText, const UIRect& hover, i32 showNow, u32 flags, CSkin* newSkin,
                         const UIRect* position, CControl* newOwner) {
  // This is settled before either branch because GetTextFlags and PaintText both depend on
  // fixedWidth.
  fixedWidth = FindTooltipWidthTag(newText, contentWidth) ? 1 : 0;
  if (!fixedWidth) {
    if (CTextElement::Create(newText, hover, flags, newSkin, position, newOwner) == 0) return 0;
    if (showNow == 1) {
      tipState &= ~kTipHidden;
      Repaint();
    }
    return 1;
  }
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultTipSkin);
  anchor = hover;
  text = newText;
  owner = newOwner;
  hoverTick = -1;
  const i32 x = position != nullptr ? position->left : hover.left;
  const i32 y = position != nullptr ? position->top : hover.top;
  tipState = showNow == 1 ? kTipOpen : kTipOpen | kTipHidden;
  const u32 align = flags & kAlignMask;
  if (align == 1) tipState |= kTipCentred;
  else if (align == 2) tipState |= kTipRight;
  if (flags & kTipStyleMarkup) tipState |= kTipMarkup;
  const i32 fx = newSkin != nullptr ? newSkin->fixedWidth : 0, fy = newSkin != nullptr ? newSkin->fixedHeight : 0;
  // The skin's sizes go in with their sign here, while FitOnScreen adds their magnitudes. With a
  // fixedWidth of -8 and a content width of 200 both come to 208.
  const UIRect start{x, y, x + contentWidth - fx, y - fy + kStartHeight};
  if (CUIElement::Create(start, newSkin) == 0) return 0;
  CUIManager::PushWindow(this);
  // The paint must come before the fit: textHeight is written only in PaintText, and FitOnScreen
  // would otherwise size the tooltip to an old height or to 0.
  Repaint();
  FitOnScreen(contentWidth, textHeight);
  RepaintFresh();
  return 1;
}

void CRichTooltip::FitOnScreen(i32 width, i32 height) {
  const i32 fx = skin != nullptr ? TipMagnitude(skin->fixedWidth) : 0, fy = skin != nullptr ? TipMagnitude(skin->fixedHeight) : 0;
  UIRect r = rect;
  r.right = r.left + width + fx;
  if (r.right > UIScreenWidth()) {
    const i32 shift = r.right - UIScreenWidth();
    r.left -= shift, r.right -= shift;
  }
  // The bottom edge is the fixed point: with bottom 300, content height 80 and fy 10 the top is
  // 210. With bottom 50 the top would be -40, so the whole rectangle moves down by 40.
  r.top = r.bottom - height - fy;
  if (r.top < 0) {
    const i32 shift = -r.top;
    r.top += shift, r.bottom += shift;
  }
  rect = r;
}

void CRichTooltip::RepaintFresh() {
  SetRect(rect);
  Repaint();
}

void CRichTooltip::SetText(const CWideString& newText) {
  text = newText;
  fixedWidth = FindTooltipWidthTag(text, contentWidth) ? 1 : 0;
  i32 width = 0, height = 0;
  if (fixedWidth) {
    contentWidth = i32(float(contentWidth) * UIScaleX);
    width = contentWidth;
    UIRect r = rect;
    const i32 fx = skin != nullptr ? TipMagnitude(skin->fixedWidth) : 0;
    // The new width has to be in place before the repaint, since PaintText wraps to the client
    // width and only then is textHeight right for this text.
    r.right = r.left + width + fx;
    rect = r;
    RepaintFresh();
    height = textHeight;
  } else {
    CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
    const RichTextSize size = MeasureRichText(text, (tipState & kTipMarkup) ? u32(kTextMarkup) : 0u, font, 0, nullptr);
    width = size.width, height = size.height;
  }
  FitOnScreen(width, height);
  RepaintFresh();
}

u32 CRichTooltip::GetTextFlags() {
  const u32 flags = CTextElement::GetTextFlags();
  // PaintText hands these same flags to its line splitting, so the measured height is that of a
  // wrapped block.
  return fixedWidth ? flags | kTextTop | kTextWordWrap : flags;
}

i32 CRichTooltip::PaintText(CDisplayList& list, CDisplayList* reuse) {
  // With a list to reuse, the height is not measured again and textHeight keeps its last value.
  if (fixedWidth && reuse == nullptr) {
    // The wrapped block's height, for the tooltip to size itself to it.
    UIRect client;
    GetClientRect(&client);
    std::vector<RichTextLine> lines;
    CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
    const RichTextSize block = SplitRichTextLines(text.Text(), text.Length(), GetTextFlags(), font, client.Width(), &lines);
    textHeight = block.height > 0 ? block.height : 0;
  }
  return CUIElement::PaintText(list, reuse);
}

bool CRichTooltip::Hovering(i32 x, i32 y) {
  if (tipState & kTipSuppressed) return false;
  if (!anchor.Contains(x, y)) return false;
  // Any other element at the point, such as one lying over the owner, ends the hover; without an
  // owner the anchor alone decides.
  return owner == nullptr || CUIManager::ElementFromPoint(x, y) == owner;
}

bool CRichTooltip::HoverWaiting(u32 now, i32 x, i32 y) {
  if (hoverTick == -1) {
    hoverTick = i32(now), hoverX = x, hoverY = y;
    return true;
  }
  // A wait begun at 500 still holds at 500 and is over at 501. The position is compared only
  // during the wait, so later moves do not restart it.
  if (u32(hoverTick) >= now) {
    if (x != hoverX || y != hoverY) hoverTick = i32(now), hoverX = x, hoverY = y;
    return true;
  }
  return false;
}

i32 CRichTooltip::OnTimer(u32 now) {
  const i32 x = TipMouseX(), y = TipMouseY();
  if (!Hovering(x, y)) return StopHover();
  if (HoverWaiting(now, x, y)) return 1;
  // A tooltip already on show stays where it is; the place is chosen only as it appears.
  if (!(tipState & kTipHidden)) return 1;
  tipState &= ~kTipHidden;
  const i32 width = rect.Width(), height = rect.Height();
  const i32 gap = i32(float(kPointerGapUnits) * UIScaleY);
  // Below the pointer if it fits, else directly above it: on a screen 768 high with y 700, height
  // 60 and gap 24 the sum is 784, so the top becomes 640.
  const i32 top = height + gap + y > UIScreenHeight() ? y - height : y + gap;
  const i32 left = x + width > UIScreenWidth() ? UIScreenWidth() - width : x;
  Move(left - rect.left, top - rect.top);
  Repaint();
  return 1;
}

i32 CExtendedTooltip::Create(const CWideString& newShortText, const CWideString& newExtendedText, i32 unused,
                             CControl* newOwner, u32 flags, CSkin* newSkin, const UIRect* position) {
  (void)unused;
  // An empty text leaves the one already kept, so a repeated call can replace just one of the two.
  if (!newShortText.IsEmpty()) shortText = newShortText;
  if (!newExtendedText.IsEmpty()) extendedText = MoveFloatEndToTail(newExtendedText);
  const UIRect hover = newOwner != nullptr ? newOwner->rect : UIRect{};
  return CRichTooltip::Create(shortText, hover, 0, flags, newSkin, position, newOwner);
}

bool CExtendedTooltip::OwnerUnderMouse(i32 x, i32 y) {
  if ((tipState & kTipSuppressed) || owner == nullptr) return false;
  // The owner's current rectangle: a control may have moved since the tooltip was made.
  if (!owner->rect.Contains(x, y)) return false;
  return CUIManager::ElementFromPoint(x, y) == owner;
}

i32 CExtendedTooltip::OnTimer(u32 now) {
  const i32 mx = TipMouseX(), my = TipMouseY();
  if (!OwnerUnderMouse(mx, my)) {
    // With no hover under way there is nothing to undo.
    if (hoverTick == -1) return 1;
    hoverTick = -1;
    if (!(tipState & kTipHidden)) {
      shownAt = -1;
      tipState |= kTipHidden;
      Repaint();
    }
    return 1;
  }
  if (HoverWaiting(now, mx, my)) return 1;
  const bool mode = TooltipModeOn();
  if (tipState & kTipHidden) {
    // The text is swapped only when the wanted one is not already set. After a showing that ended
    // on the extended text, the second branch brings the short one back.
    if (mode && !extendedText.IsEmpty() && !showingExtended) {
      SetText(extendedText);
      showingExtended = 1;
    } else if ((!mode || extendedText.IsEmpty()) && showingExtended) {
      SetText(shortText);
      showingExtended = 0;
    }
    shownAt = i32(now);
    tipState &= ~kTipHidden;
    // Read after the swap, because SetText may have changed the rectangle.
    const i32 width = rect.Width(), height = rect.Height();
    i32 x = mx - width / 2;
    if (x < 0) x = 0;
    else if (x + width > UIScreenWidth()) x = UIScreenWidth() - width;
    i32 y = my - height;
    if (y < 0) y = 0;
    Move(x - rect.left, y - rect.top);
    Repaint();
    return 1;
  }
  if (showingExtended || extendedText.IsEmpty()) return 1;
  // Shown at 100 with a delay of 40, the extended text comes at 141, or at the next timer call
  // once the mode is on.
  if (u32(shownAt) + kExtendedTooltipDelay < now || mode) {
    SetText(extendedText);
    showingExtended = 1;
  }
  return 1;
}

i32 CCursorTooltip::ShowAtCursor(const CWideString& newText) {
  CSkin* tipSkin = GetSkin(kDefaultTipSkin);
  const i32 fx = tipSkin != nullptr ? TipMagnitude(tipSkin->fixedWidth) : 0, fy = tipSkin != nullptr ? TipMagnitude(tipSkin->fixedHeight) : 0;
  const i32 mx = TipMouseX(), my = TipMouseY();
  const UIRect hover{mx, my - fy - 10, mx + 10, my - fy};
  if (Create(newText, hover, 1, kTipStyleMarkup, nullptr, nullptr, nullptr) == 0) return 0;
  tipState &= ~kTipHidden;
  const i32 gap = i32(float(kPointerGapUnits) * UIScaleY);
  const i32 width = rect.Width(), height = rect.Height();
  // Leaving out the skin's fixed width centres the content and not the frame: with mx 400, width
  // 220 and fx 20 the left edge is 300.
  i32 x = mx - (width - fx) / 2;
  if (x < 0) x = 0;
  else if (x + width > UIScreenWidth()) x = UIScreenWidth() - width;
  i32 y = my - height - gap;
  if (y < 0) y = 0;
  else if (y + height > UIScreenHeight()) y = UIScreenHeight() - height;
  Move(x - rect.left, y - rect.top);
  Repaint();
  return 1;
}
