// Controls: creation in dialog units, forwarding to the top-level dialog, showing, enabling,
// closing; captioned controls and statics with their style conversions.
#include "ui/control.h"

#include "ui/dialog.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"

namespace {

constexpr u32 kWindowVisible = 0x10000000, kWindowDisabled = 0x08000000, kWindowGroup = 0x00020000;
constexpr u32 kWindowBorder = 0x00800000, kWindowPopup = 0x80000000;
constexpr u32 kStaticCentreImage = 0x200;
constexpr i32 kCursorClickable = 271;

}  // namespace

CControl::CControl() = default;

CControl::~CControl() {
  if (attachedText && attachedText->IsOpen()) attachedText->Close();
}

void CControl::CloseAttachedText() {
  // The pointer is released at the end, so a second call does nothing.
  if (!attachedText) return;
  if (attachedText->IsOpen()) attachedText->Close();
  attachedText.Release();
}

void CControl::SuppressAttachedText() {
  // Enable and SetStateBits end here because SetStateBits can set the hidden bit without passing
  // through Show. Clearing the bit that way does not bring the tooltip back; Show does.
  if (attachedText && (controlState & kControlHidden)) attachedText->SetVisible(0);
}

i32 CControl::Create(u32 newState, const UIRect& rect, CSkin* newSkin, CDialog* newParent, i32 id, u32 flags) {
  parent = newParent;
  controlId = id;
  controlState = newState;
  UIRect r = ToPixels(rect, parent, flags);
  AlignRectInRect(&r, newSkin, flags & 0x1F);
  // A skin that refuses the rectangle leaves the control uncreated: never drawn, never hit.
  CUIElement::Create(r, newSkin);
  controlState |= kControlOpen;
  // The parent's list takes over the maker's reference here.
  if (parent != nullptr) parent->AddChild(this);
  if (!(controlState & kControlHidden)) Repaint();
  return 1;
}

UIRect CControl::ToPixels(const UIRect& rect, CDialog* parent, u32 flags) {
  UIRect r = rect;
  if (flags & kCreatePixels) return r;
  // The edges are scaled one by one and cut towards zero. At a scale of 1.5 with the client area
  // starting at 20, left 5 and right 10 become 7 and 15, then 27 and 35.
  r.left = i32(float(r.left) * UIScaleX);
  r.right = i32(float(r.right) * UIScaleX);
  r.top = i32(float(r.top) * UIScaleY);
  r.bottom = i32(float(r.bottom) * UIScaleY);
  if (parent != nullptr) {
    UIRect client;
    parent->GetClientRect(&client);
    r.left += client.left, r.right += client.left;
    r.top += client.top, r.bottom += client.top;
  }
  return r;
}

i32 CControl::OnRemove() {
  controlState &= ~kControlOpen;
  return 1;
}

CUIElement* CControl::GetParent() { return parent; }

i32 CControl::GetSkinPartId() {
  // The disabled bit is the lowest bit of the part number, so disabling a control also changes the
  // part drawn: part 2 becomes part 3.
  return (controlState & kControlHidden) ? -1 : i32(controlState & kControlPartMask);
}

CUIElement* CControl::ChildFromPoint(i32 x, i32 y) {
  return HitTest(x, y) && !(controlState & kControlHidden) ? this : nullptr;
}

i32 CControl::SendToTopLevel(u32 message, u32 wParam, u32 lParam) {
  CUIElement* top = GetTopLevel();
  // A control without a parent can be its own top level, and then nothing is sent. The IsDialog
  // test is what makes the cast below valid.
  if (top == this || !top->IsDialog()) return 0;
  return static_cast<CDialog*>(top)->SendMessage(message, wParam, lParam);
}

i32 CControl::Forward(u32 message, i32 x, i32 y) { return SendToTopLevel(message, u32(controlId), PackPoint(x, y)); }

// Unlike in the Windows message of this number, wParam is the control's id and the key travels in
// lParam.
i32 CControl::OnKeyDown(u32 key, u32) { return SendToTopLevel(0x100, u32(controlId), key); }
i32 CControl::OnKeyUp(u32 key, u32) { return SendToTopLevel(0x101, u32(controlId), key); }

i32 CControl::Close() {
  controlState &= ~kControlOpen;
  CloseAttachedText();
  if (parent == nullptr) return 1;
  i32 capture = 0;
  // The focus is given up while the control is still in the parent's list. RemoveChild comes last,
  // because it may drop the reference that keeps this object alive, and no member is touched after
  // it.
  if (parent->GetFocusedChild(&capture) == this) parent->SetFocusedChild(nullptr, 0);
  parent->RemoveChild(this);
  return 1;
}

const CWideString& CControl::GetTextChars() {
  // The function returns a reference, so the empty string has to outlive the call.
  static const CWideString empty;
  return empty;
}

// The result is the visibility before the call, 1 for shown and 0 for hidden, in whichever
// direction it changes.
i32 CControl::Show(i32 show) {
  const bool hidden = (controlState & kControlHidden) != 0;
  if (show) {
    if (!hidden) return 1;
    controlState &= ~kControlHidden;
    if (attachedText) attachedText->SetVisible(1);
    Repaint();
    return 0;
  }
  if (hidden) return 0;
  controlState |= kControlHidden;
  if (attachedText) attachedText->SetVisible(0);
  Repaint();
  return 1;
}

i32 CControl::Enable(i32 enable) {
  const u32 old = controlState & kControlDisabled;
  const u32 now = enable ? 0u : u32(kControlDisabled);
  // The result is the old disabled bit, so 1 means the control was disabled before. An unchanged
  // state causes no repaint.
  if (old == now) return i32(old);
  controlState = (controlState & ~kControlDisabled) | now;
  Repaint();
  SuppressAttachedText();
  return i32(old);
}

i32 CControl::SetFocus(i32 capture) {
  if (parent != nullptr) parent->SetFocusedChild(this, capture);
  return 1;
}

void CControl::SetStateBits(u32 mask, i32 set) {
  const u32 next = set ? (controlState | mask) : (controlState & ~mask);
  if (next == controlState) return;
  controlState = next;
  Repaint();
  SuppressAttachedText();
}

u32 CTextControl::GetTextFlags() {
  u32 flags = 0;
  // Centring has no flag of its own: it is the absence of both left and right, and vertically of
  // both top and bottom. The horizontal centre bit wins over right, and bottom wins over the
  // vertical centre.
  if (controlState & kControlHCentre) {
  } else if (controlState & kControlRight) {
    flags |= kTextRight;
  } else {
    flags |= kTextLeft;
  }
  if (controlState & kControlBottom) flags |= kTextBottom;
  else if (!(controlState & kControlVCentre)) flags |= kTextTop;
  if (controlState & kControlWordWrap) flags |= kTextWordWrap;
  if (controlState & kControlMarkup) flags |= kTextMarkup;
  return flags;
}

i32 CTextControl::SetText(const CWideString& text) {
  caption = text;
  Repaint();
  return 1;
}

i32 CStatic::Create(const CWideString& text, u32 newState, const UIRect& rect, CSkin* newSkin, CDialog* newParent,
                    i32 id, u32 flags) {
  // The caption is in place before the control joins its parent and is first painted.
  caption = text;
  return CControl::Create(newState, rect, newSkin, newParent, id, flags);
}

i32 CStatic::CreateAligned(const CWideString& text, u32 windowStyle, const UIRect& rect, CDialog* newParent, i32 id,
                           CSkin* newSkin) {
  const u32 kind = windowStyle & 0x1F;
  if (kind != 0 && kind != 1 && kind != 2 && kind != 12) return 0;
  u32 newState = StaticStyleToState(windowStyle);
  // The style bit and the state bit have the same value, so it is carried over as it stands;
  // StaticStyleToState leaves it out.
  if (windowStyle & kControlClickable) newState |= kControlClickable;
  return Create(text, newState, rect, newSkin != nullptr ? newSkin : GetSkin(2), newParent, id,
                StyleSignToCreateFlag(windowStyle));
}

u32 CStatic::GetTextFlags() {
  return CTextControl::GetTextFlags() | ((controlState & kControlPlainAmpersand) ? u32(kTextNoMnemonic) : 0u);
}

CUIElement* CStatic::ChildFromPoint(i32 x, i32 y) {
  // A static that is not clickable is never hit, so the mouse reaches whatever lies behind it.
  if (!(controlState & kControlClickable)) return nullptr;
  return CControl::ChildFromPoint(x, y);
}

i32 CStatic::GetCursor(i32, i32, u32) { return (controlState & kControlClickable) ? kCursorClickable : -1; }

u32 StyleToControlState(u32 style) {
  u32 result = 0;
  // Visibility is turned round: a style of 0 gives a hidden control, while 0x18000000 gives a
  // visible, disabled one.
  if (!(style & kWindowVisible)) result |= kControlHidden;
  if (style & kWindowDisabled) result |= kControlDisabled;
  if (style & kWindowGroup) result |= kControlGroupStart;
  return result;
}

u32 StaticStyleToState(u32 style) {
  // A border in a template asks for markup text rather than a drawn border.
  return StyleToControlState(style) | StaticStyleToTextBits(style) | ((style & kWindowBorder) ? u32(kControlMarkup) : 0u);
}

u32 StyleSignToCreateFlag(u32 style) { return (style & kWindowPopup) ? kCreatePixels : 0; }

u32 StaticStyleToTextBits(u32 style) {
  u32 bits = (style & kStaticCentreImage) ? kControlVCentre : kControlTop;
  // Kind 12, left without wrap, has to leave before the lower bits are tested. Kind 2 gives right,
  // 1 gives centre, and plain left, 0, is the one that wraps.
  if ((style & 0xC) == 0xC) return bits;
  if (style & 0x2) return bits | kControlRight;
  if (style & 0x1) return bits | kControlHCentre;
  return bits | kControlWordWrap;
}

i32 FindMnemonicChar(const CWideString& text) {
  // The loop stops one short of the end, so there is a character after the '&' to read. "&File"
  // gives 'f', and "A&&B" gives '&', because the first '&' decides.
  for (i32 i = 0; i + 1 < text.Length(); ++i) {
    if (text.Text()[i] != u'&') continue;
    // Folded as the dialog folds typed characters: A to Z only.
    const char16_t c = text.Text()[i + 1];
    return i32(c >= u'A' && c <= u'Z' ? c + 32 : c);
  }
  return -1;
}

void ReleaseFailedControl(CControl* control) {
  const bool joined = control->IsOpen() && control->parent != nullptr;
  if (joined) {
    // Close makes the parent let go of its reference, which may be the last one. The extra
    // reference keeps the control alive until the Release below.
    control->AddRef();
    control->Close();
  }
  control->Release();
}
