// The element base: creation against a skin, the cache of looks, rendering, geometry.
#include "ui/ui_element.h"

#include "ui/display_list.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Keeps an element's recent appearances as recorded display lists, so that drawing can replay them
// instead of laying out text again. A successful Create, or SetRect, empties the cache, Repaint
// puts a matching or newly recorded list at its front, and Render replays that front entry;
// Repaint, Render and Move then go down to the children. Lists hold screen positions, so a change
// of rect has to move or drop all of them. Part 0 of the skin sets the client area whatever part
// is shown.
bool SameText(const CWideString& a, const CWideString& b) {
  if (a.Length() != b.Length()) return false;
  for (i32 i = 0; i < a.Length(); ++i) {
    if (a.Text()[i] != b.Text()[i]) return false;
  }
  return true;
}

// Glyphs recorded under another part can be moved over when font and centre size agree.
bool TextLooksAlike(const CSkin* skin, i32 partA, i32 partB) {
  const CSkinPart* a = skin->GetPart(partA);
  const CSkinPart* b = skin->GetPart(partB);
  if (a == nullptr || b == nullptr) return false;
  if (GetFont(a->GetFontNumber()) != GetFont(b->GetFontNumber())) return false;
  return a->source[kPieceCentre].Width() == b->source[kPieceCentre].Width() &&
         a->source[kPieceCentre].Height() == b->source[kPieceCentre].Height();
}

UIRect InsetRect(const UIRect& rect, const CSkin* skin) {
  const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr;
  if (zero == nullptr) return rect;
  const UIRect insets = SkinPartInsets(*zero);
  return {rect.left + insets.left, rect.top + insets.top, rect.right - insets.right, rect.bottom - insets.bottom};
}

}  // namespace

CUIElement::~CUIElement() = default;

i32 CUIElement::Create(const UIRect& r, CSkin* newSkin) {
  // An element without a skin is valid but has nothing to record, so no repaint is made pending.
  if (newSkin == nullptr) {
    skin = nullptr;
    rect = r;
    state = kElementCreated;
    cache.RemoveAll();
    return 1;
  }
  const CSkinPart* zero = newSkin->GetPart(0);
  if (zero == nullptr) return 0;
  const UIRect client = InsetRect(r, newSkin);
  // The checks come before the first write, so a refusal leaves the element as it was. Insets of
  // 10 on both sides of a width of 15 give -5 and are refused.
  if (client.Width() < 0 || client.Height() < 0) return 0;
  if (newSkin->fixedWidth > 0 && newSkin->fixedWidth != r.Width()) return 0;
  if (newSkin->fixedHeight > 0 && newSkin->fixedHeight != r.Height()) return 0;
  skin = newSkin;
  rect = r;
  state = kElementCreated | kElementRepaintPending;
  cache.RemoveAll();
  return 1;
}

CDisplayList* CUIElement::GetCurrentLook() const { return cache.GetSize() > 0 ? cache[0].Get() : nullptr; }

void CUIElement::Repaint() {
  if (!(state & kElementCreated)) return;
  const i32 part = GetSkinPartId();
  if (part < 0) {
    // Children are not visited in this case; the cached looks stay, so a later Repaint can find
    // them again.
    state = (state | kElementHidden) & ~kElementRepaintPending;
    return;
  }
  if (skin == nullptr) {
    state &= ~(kElementRepaintPending | kElementHidden);
  } else {
    const CWideString* given = GetText();
    const CWideString text = given != nullptr ? *given : CWideString();
    const u32 flags = GetTextFlags();
    const u64 textState = GetTextState();
    i32 exact = -1;
    CDisplayList* sameFrame = nullptr;
    CDisplayList* sameText = nullptr;
    // The cache runs from newest to oldest, so sameFrame and sameText end up as the most recent
    // looks whose frame or glyphs can be reused.
    for (i32 i = 0; i < cache.GetSize(); ++i) {
      CDisplayList* list = cache[i].Get();
      const bool textEqual = SameText(list->text, text);
      if (list->skinPartId == part && textEqual && list->textFlags == flags && list->textState == textState) {
        exact = i;
        break;
      }
      if (sameFrame == nullptr && list->skinPartId == part) sameFrame = list;
      if (sameText == nullptr && list->skinPartId != part && textEqual && list->textFlags == flags &&
          TextLooksAlike(skin, list->skinPartId, part)) {
        sameText = list;
      }
    }
    if (exact >= 0) {
      if (exact > 0) {
        // Counted before its slot is removed, which could otherwise drop the last reference.
        CRefPtr<CDisplayList> found = cache[exact];
        cache.RemoveAt(exact);
        cache.InsertAt(0, found);
      }
      // firstLine and lastLine belong to the element, not the list, and still describe the look
      // shown before.
      lineRefresh = 1;
    } else {
      CDisplayList* fresh = new CDisplayList;
      if (fresh == nullptr) return;
      CRefPtr<CDisplayList> held;
      held.Attach(fresh);
      fresh->skinPartId = part;
      PaintFrame(*fresh, sameFrame);
      fresh->text = text;
      fresh->textFlags = flags;
      // Empty text has no lines to show, but in edit mode it is still painted ahead of the caret.
      if (text.Length() == 0 && !(flags & kTextEditMode)) {
        firstLine = lastLine = -1;
      } else {
        PaintText(*fresh, sameText);
      }
      fresh->textState = textState;
      if (flags & kTextEditMode) PaintCaretAndSelection(*fresh, sameText);
      // Comes after the painting, because sameFrame or sameText may be the oldest look, which a
      // fifth entry pushes out.
      cache.InsertAt(0, held);
      if (cache.GetSize() > kMaxCachedLooks) cache.RemoveAt(kMaxCachedLooks);
    }
    state &= ~(kElementRepaintPending | kElementHidden);
  }
  for (i32 i = 0;; ++i) {
    CUIElement* child = GetChild(i);
    if (child == nullptr) break;
    child->Repaint();
  }
}

void CUIElement::Render(u32 renderFlags) {
  // Without a look the children are not drawn either.
  if ((state & kElementHidden) || cache.GetSize() == 0) return;
  cache[0]->Replay(*this, renderFlags);
  for (i32 i = 0;; ++i) {
    CUIElement* child = GetChild(i);
    if (child == nullptr) break;
    child->Render(renderFlags & ~kRenderOnTop);
  }
}

i32 CUIElement::HitTest(i32 x, i32 y) {
  return rect.Contains(x, y) && cache.GetSize() > 0 && !(state & kElementHidden) ? 1 : 0;
}

i32 CUIElement::Move(i32 dx, i32 dy) {
  // Older looks move too, as Repaint may bring one back without recording it anew.
  for (i32 i = 0; i < cache.GetSize(); ++i) cache[i]->MoveBy(dx, dy);
  rect.left += dx, rect.right += dx;
  rect.top += dy, rect.bottom += dy;
  OnMove(dx, dy);
  for (i32 i = 0;; ++i) {
    CUIElement* child = GetChild(i);
    if (child == nullptr) break;
    child->Move(dx, dy);
  }
  return 1;
}

UIRect* CUIElement::GetClientRect(UIRect* out) {
  *out = InsetRect(rect, skin);
  return out;
}

UIRect* CUIElement::GetInnerRect(UIRect* out) {
  *out = InsetRect(rect, skin);
  return out;
}

UIRect CUIElement::GetClientSize() {
  UIRect inner;
  GetInnerRect(&inner);
  return {0, 0, inner.Width(), inner.Height()};
}

i32 CUIElement::SetRect(const UIRect& r) {
  rect = r;
  // Of the old state just the clamp bit survives, so the hidden bit is gone until Repaint asks for
  // the part again.
  state = (state & kElementClampFrame) | kElementCreated | kElementRepaintPending;
  cache.RemoveAll();
  return 1;
}

CUIElement* CUIElement::GetTopLevel() {
  CUIElement* element = this;
  // Parent chains are short; the bound keeps a damaged one from looping.
  for (i32 depth = 0; depth < 64; ++depth) {
    CUIElement* parent = element->GetParent();
    if (parent == nullptr) break;
    element = parent;
  }
  return element;
}

i32 AlignRectInRect(UIRect* r, const CSkin* skin, u32 align) {
  const UIRect before = *r;
  i32 w = r->Width(), h = r->Height();
  if (skin != nullptr && skin->fixedWidth > 0) w = skin->fixedWidth;
  if (skin != nullptr && skin->fixedHeight > 0) h = skin->fixedHeight;
  // Without a fixed size each branch leaves the rect as it is. Centring a width of 40 in 0 to 100
  // gives 30 to 70; if both bits of an axis are set, right or bottom wins.
  if (!(align & (kTextLeft | kTextRight))) {
    r->left = (r->right - w + r->left) / 2;
    r->right = r->left + w;
  } else if (align & kTextRight) {
    r->left = r->right - w;
  } else {
    r->right = r->left + w;
  }
  if (!(align & (kTextTop | kTextBottom))) {
    r->top = (r->bottom - h + r->top) / 2;
    r->bottom = r->top + h;
  } else if (align & kTextBottom) {
    r->top = r->bottom - h;
  } else {
    r->bottom = r->top + h;
  }
  return *r == before ? 1 : 0;
}
