// The scrollable view: when its bars exist, where they sit, the corner between them, and the
// focused child that mouse moves and releases are forwarded to.
#include "ui/scroll_view.h"

#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Turns the ranges set by the derived control into bars. CreateVerticalScrollBar and
// CreateHorizontalScrollBar make a bar when the range or an always-present bit asks for one, cut
// the other back through MeetAtCorner, then let SettleBar apply the range, disable the bar or
// remove it. Room is measured with GetClientRect, which already leaves out the bars held, so a bar
// is measured for before it is assigned. Re-shaping a bar replaces the object, and a focus held on
// the old one is dropped with it.
constexpr u32 kBarItemStyle = 0x10000000u | kScrollBarPixels;  // visible, the rectangle in pixels

// A skin without a fixed width stores its negated frame width there, so a value such as -6 counts
// as no thickness, like a null skin.
i32 FixedWidthOf(const CSkin* skin) { return skin != nullptr && skin->fixedWidth > 0 ? skin->fixedWidth : 0; }
i32 FixedHeightOf(const CSkin* skin) { return skin != nullptr && skin->fixedHeight > 0 ? skin->fixedHeight : 0; }

}  // namespace

CUIElement* CScrollViewBar::GetParent() { return owner; }

void CScrollViewBar::Notify(i32 newPosition, i32 final) {
  if (owner != nullptr) owner->OnScrollBar(this, newPosition, final);
}

CUIElement* CScrollViewCorner::GetParent() { return owner; }

CScrollView::~CScrollView() {
  focusedChild.Release();
  corner.Release();
  verticalBar.Release();
  horizontalBar.Release();
}

CSkin* CScrollView::CompanionSkin(i32 entry) const { return GetCompanionSkin(skin, entry); }

UIRect CScrollView::Borders() const {
  const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr;
  return zero != nullptr ? SkinPartInsets(*zero) : UIRect{};
}

CRefPtr<CScrollViewBar> CScrollView::MakeBar(bool vertical, const UIRect& r, CSkin* barSkin) {
  CRefPtr<CScrollViewBar> bar;
  bar.Attach(new CScrollViewBar(this));
  // Made on the dialog, whose list adopts a reference, then taken out of it again.
  if (parent != nullptr) bar->AddRef();
  bar->Create(kBarItemStyle | (vertical ? u32(kScrollBarVertical) : 0u), r, parent, -1, barSkin);
  if (parent != nullptr) parent->RemoveChild(bar.Get());
  bar->page = vertical ? GetVPageSize() : GetHPageSize();
  return bar;
}

void CScrollView::RecreateBar(CRefPtr<CScrollViewBar>& bar, const UIRect& r) {
  // Holds the old bar through the replacement: its state is still read below, and the assignment
  // could otherwise free it.
  CRefPtr<CScrollViewBar> old = bar;
  bar = MakeBar(old->IsVertical(), r, old->skin);
  bar->page = old->page;
  // Range before position: a new bar starts with 0 to 100, where SetPos would refuse a position
  // such as 250.
  bar->SetRange(old->minimum, old->maximum, 1);
  bar->SetPos(old->position, 1);
  bar->Enable((old->controlState & kControlDisabled) ? 0 : 1);
  if (focusedChild.Get() == old.Get()) focusedChild.Release();
}

// Needs both bars in their members, so callers assign the new one first. With a horizontal bar
// whose top is 84, a vertical bar from 0 to 100 is rebuilt from 0 to 84.
void CScrollView::MeetAtCorner(CRefPtr<CScrollViewBar>& existing) {
  UIRect r = existing->rect;
  if (existing->IsVertical()) r.bottom = horizontalBar->rect.top;
  else r.right = verticalBar->rect.left;
  RecreateBar(existing, r);
  MakeCorner();
}

void CScrollView::MakeCorner() {
  if (!horizontalBar || !verticalBar) return;
  CSkin* cornerSkin = CompanionSkin(kCompanionCorner);
  if (cornerSkin == nullptr) cornerSkin = GetSkin(kDefaultCornerSkin);
  const i32 left = verticalBar->rect.left, top = horizontalBar->rect.top;
  corner.Attach(new CScrollViewCorner(this));
  if (corner->Create({left, top, left + FixedWidthOf(cornerSkin), top + FixedHeightOf(cornerSkin)}, cornerSkin)) {
    corner->Repaint();
  }
}

void CScrollView::RemoveBar(CRefPtr<CScrollViewBar>& bar) {
  // Compared before the release, while the bar can still be recognised; otherwise the focus would
  // keep a removed bar alive and feed it mouse input.
  if (focusedChild.Get() == bar.Get()) focusedChild.Release();
  bar.Release();
}

void CScrollView::RemoveCorner() { corner.Release(); }

void CScrollView::SettleBar(CRefPtr<CScrollViewBar>& bar, CRefPtr<CScrollViewBar>& other, i32 minimum, i32 maximum,
                            u32 alwaysBit) {
  if (!bar) return;
  if (minimum < maximum) {
    bar->Enable(1);
    bar->SetRange(minimum, maximum, 1);
    return;
  }
  // An empty range is kept away from SetRange, which would hide an enabled bar that never shows
  // itself again. The bar keeps its last range and goes back to 0.
  if (controlState & alwaysBit) {
    bar->SetPos(0, 1);
    bar->Enable(0);
    return;
  }
  // Read before RemoveBar empties the reference.
  const bool vertical = bar->IsVertical();
  RemoveBar(bar);
  if (!other) return;
  // The other bar grows back to the view's border.
  RemoveCorner();
  UIRect r = other->rect;
  if (vertical) r.right = rect.right - Borders().right;
  else r.bottom = rect.bottom - Borders().bottom;
  RecreateBar(other, r);
}

i32 CScrollView::CreateVerticalScrollBar(i32 minimum, i32 maximum) {
  CSkin* verticalSkin = CompanionSkin(kCompanionVerticalBar);
  if (!verticalBar && (maximum > minimum || (controlState & kViewVerticalAlways)) &&
      !(controlState & kViewNeverVertical)) {
    const i32 horizontalThickness = FixedHeightOf(CompanionSkin(kCompanionHorizontalBar));
    UIRect client;
    GetClientRect(&client);
    if (client.Height() <= horizontalThickness) {
      RemoveBar(horizontalBar);
      RemoveCorner();
    }
    // The vertical bar also needs its skin's fixed height: with 40 pixels inside the frame, a
    // horizontal bar of 16 leaves 24, so a fixed height of 32 removes it. Measuring again then
    // wins the 16 back.
    if (client.Height() < FixedHeightOf(verticalSkin)) RemoveBar(horizontalBar);
    GetClientRect(&client);
    verticalBar = MakeBar(true, {client.right - FixedWidthOf(verticalSkin), client.top, client.right, client.bottom},
                          verticalSkin);
    if (horizontalBar) MeetAtCorner(horizontalBar);
  }
  SettleBar(verticalBar, horizontalBar, minimum, maximum, kViewVerticalAlways);
  return 1;
}

i32 CScrollView::CreateHorizontalScrollBar(i32 minimum, i32 maximum) {
  CSkin* horizontalSkin = CompanionSkin(kCompanionHorizontalBar);
  if (!horizontalBar && (maximum > minimum || (controlState & kViewHorizontalAlways)) &&
      !(controlState & kViewNeverHorizontal)) {
    const i32 thickness = FixedHeightOf(horizontalSkin);
    UIRect client;
    GetClientRect(&client);
    // Beside a vertical bar the view must fit that bar's fixed height too: 32 plus a thickness of
    // 16 refuses a height of 48 and accepts 49. Unlike the vertical case, the bar already there is
    // not given up.
    const i32 needed = verticalBar ? FixedHeightOf(CompanionSkin(kCompanionVerticalBar)) + thickness : thickness;
    if (client.Height() <= needed) return 0;
    const UIRect borders = Borders();
    const i32 bottom = rect.bottom - borders.bottom;
    const i32 right = verticalBar ? verticalBar->rect.left : rect.right - borders.right;
    horizontalBar = MakeBar(false, {rect.left + borders.left, bottom - thickness, right, bottom}, horizontalSkin);
    if (verticalBar) MeetAtCorner(verticalBar);
  }
  SettleBar(horizontalBar, verticalBar, minimum, maximum, kViewHorizontalAlways);
  return 1;
}

CUIElement* CScrollView::GetChild(i32 index) {
  CUIElement* present[3] = {};
  i32 count = 0;
  // Packed without gaps, so a walk from index 0 can stop at the first null; a vertical bar alone
  // is child 0.
  if (horizontalBar) present[count++] = horizontalBar.Get();
  if (verticalBar) present[count++] = verticalBar.Get();
  if (corner) present[count++] = corner.Get();
  return index >= 0 && index < count ? present[index] : nullptr;
}

CUIElement* CScrollView::ChildFromPoint(i32 x, i32 y) {
  if (!rect.Contains(x, y) || (controlState & (kControlHidden | kControlDisabled))) return nullptr;
  if (verticalBar) {
    if (CUIElement* hit = verticalBar->ChildFromPoint(x, y)) return hit;
  }
  if (horizontalBar) {
    if (CUIElement* hit = horizontalBar->ChildFromPoint(x, y)) return hit;
  }
  return this;
}

UIRect* CScrollView::GetClientRect(UIRect* out) {
  CUIElement::GetClientRect(out);
  if (verticalBar) out->right = verticalBar->rect.left;
  if (horizontalBar) out->bottom = horizontalBar->rect.top;
  return out;
}

UIRect* CScrollView::GetInnerRect(UIRect* out) {
  CUIElement::GetInnerRect(out);
  if (verticalBar) out->right = verticalBar->rect.left;
  if (horizontalBar) out->bottom = horizontalBar->rect.top;
  return out;
}

void CScrollView::SetFocusedChild(CUIElement* child, i32 capture) {
  focusedChild.Reset(child);
  if (parent != nullptr) GetParent()->SetFocusedChild(this, capture);
}

CUIElement* CScrollView::GetFocusedChild(i32* capture) {
  if (capture != nullptr) *capture = 1;
  return focusedChild.Get();
}

i32 CScrollView::OnFocus(i32 gained) {
  if (!focusedChild) return 1;
  CRefPtr<CUIElement> held = focusedChild;
  if (!gained) focusedChild.Release();
  held->OnFocus(gained);
  return 1;
}

i32 CScrollView::GetCursor(i32 x, i32 y, u32 keyState) {
  if (!focusedChild) return -1;
  CRefPtr<CUIElement> held = focusedChild;
  return held->GetCursor(x, y, keyState);
}

i32 CScrollView::OnLButtonUp(i32 x, i32 y, u32 keyState) {
  if (focusedChild) {
    // Releasing a dragged bar can report its final position, and a handler that then sets a new
    // range may replace or remove that bar; held keeps it alive until the call returns.
    CRefPtr<CUIElement> held = focusedChild;
    return held->OnLButtonUp(x, y, keyState);
  }
  if (parent != nullptr) GetParent()->SetFocusedChild(this, 0);
  return 0;
}

i32 CScrollView::OnScrollBar(CScrollViewBar* bar, i32 position, i32 final) {
  return bar == verticalBar.Get() ? OnVScroll(position, final) : OnHScroll(position, final);
}
