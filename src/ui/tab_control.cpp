/*
 * Shows one page at a time under a row of tab headers and switches pages on clicks and mnemonics.
 * Headers and pages lie in two parallel arrays, and currentTab indexes both, with -1 for no
 * selection; inserting and deleting change the arrays together and shift the later headers along
 * the row. A click first asks the top level for permission and then calls SetCurSel, which
 * switches without asking. Input not taken by a header goes to the current page. Headers and pages
 * point back to the control without owning it, so those pointers are cleared when a tab or the
 * control goes.
 */
#include "ui/tab_control.h"

#include "ui/dialog.h"
#include "ui/interface_sounds.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

constexpr i32 kHeaderSkinEntry = 0;
constexpr i32 kCurrentHeaderPart = 1;

i32 TabTopFrameHeight(const CSkin* skin) {
  const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr;
  return zero != nullptr ? SkinPartInsets(*zero).top : 0;
}

// A free height (the frame as a negative number) still needs a row: one line of its font.
i32 TabHeaderRowHeight(const CSkin* headerSkin) {
  // The skin must not be null; both callers check that. A fixedHeight of -6 with a line height of
  // 14 gives 14 + 6 = 20.
  if (headerSkin->fixedHeight > 0) return headerSkin->fixedHeight;
  const CUIFont* font = headerSkin->GetPartFont(0);
  return (font != nullptr ? font->lineHeight : 0) - headerSkin->fixedHeight;
}

}  // namespace

CUIElement* CTabHeader::GetParent() { return owner; }

i32 CTabHeader::GetSkinPartId() {
  if (owner == nullptr) return 0;
  const i32 current = owner->GetCurSel();
  // The part is worked out on each query, so a switch only has to repaint the two headers
  // involved.
  return current >= 0 && owner->GetHeader(current) == this ? kCurrentHeaderPart : 0;
}

i32 CTabHeader::HandleMnemonic(u32 key) {
  // A negative mnemonic means none and is tested before the unsigned comparison.
  if (owner == nullptr || mnemonic < 0 || key != u32(mnemonic)) return 0;
  // Acts as a click on the header's centre, so the permission request and the sound apply here
  // too. The key counts as handled even if the switch is refused.
  owner->OnLButtonDown((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0);
  return 1;
}

// Pages and headers are reference counted and can outlive the control if others hold them, so
// their back pointers are cleared.
CTabControl::~CTabControl() {
  for (const CRefPtr<CTabPage>& page : pages) page->owner = nullptr;
  for (const CRefPtr<CTabHeader>& header : headers) header->owner = nullptr;
}

i32 CTabControl::Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin) {
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultTabControlSkin);
  UIRect own = ToPixels(r, newParent, StyleSignToCreateFlag(windowStyle));
  if (const CSkin* headerSkin = GetCompanionSkin(newSkin, kHeaderSkinEntry)) {
    // Makes room for the headers above the control's own rectangle, overlapping its top frame.
    // With a row of 20 and a frame of 3 the top moves down 17; HeaderBottom then lies 20 below the
    // requested top, so the headers start exactly there.
    own.top += TabHeaderRowHeight(headerSkin) - TabTopFrameHeight(newSkin);
  }
  // The rectangle is already in pixels, and kCreatePixels says so to the base class.
  return CControl::Create(StyleToControlState(windowStyle), own, newSkin, newParent, id, kCreatePixels);
}

CSkin* CTabControl::DefaultHeaderSkin() const { return GetCompanionSkin(skin, kHeaderSkinEntry); }

i32 CTabControl::HeaderBottom() const { return rect.top + TabTopFrameHeight(skin); }

i32 CTabControl::TabWidth(const CWideString* caption, const CWideString& shown, CSkin* headerSkin) const {
  const CSkinPart* zero = headerSkin->GetPart(0);
  const UIRect insets = zero != nullptr ? SkinPartInsets(*zero) : UIRect{};
  const i32 margin = insets.left + insets.right;
  // A page without a caption of its own is as wide as the skin's empty tab, where it has one.
  if (caption == nullptr && headerSkin->fixedWidth > 0) return headerSkin->fixedWidth;
  // A caption that is given but empty takes the fixed width only if that exceeds the side frames;
  // otherwise the tab is the frames plus the measured text.
  if (shown.Length() == 0 && headerSkin->fixedWidth > margin) return headerSkin->fixedWidth;
  return margin + MeasureRichText(shown, 0, headerSkin->GetPartFont(0), 0, nullptr).width;
}

void CTabControl::MoveHeaders(i32 from, i32 dx) {
  if (dx == 0) return;
  for (i32 i = from; i < headers.GetSize(); ++i) headers[i]->Move(dx, 0);
}

i32 CTabControl::InsertTab(i32 index, CTabPage* page, const CWideString* caption, CSkin* headerSkin) {
  const i32 count = GetTabCount();
  if (index < 0 || index > count || page == nullptr) return 0;
  if (headerSkin == nullptr) headerSkin = DefaultHeaderSkin();
  if (headerSkin == nullptr) return 0;
  const CWideString shown = caption != nullptr ? *caption : page->title;
  const i32 width = TabWidth(caption, shown, headerSkin);
  UIRect r;
  r.bottom = HeaderBottom();
  r.top = r.bottom - TabHeaderRowHeight(headerSkin);
  // The new header takes the left edge of the one it displaces, follows the last one, or starts at
  // the client area's left when it is the first.
  if (index < count) {
    r.left = headers[index]->rect.left;
  } else if (count > 0) {
    r.left = headers[count - 1]->rect.right;
  } else {
    UIRect client;
    GetClientRect(&client);
    r.left = client.left;
  }
  r.right = r.left + width;
  CRefPtr<CTabHeader> header;
  header.Attach(new CTabHeader);
  header->owner = this;
  header->caption = shown;
  header->mnemonic = FindMnemonicChar(shown);
  // Neither array has been touched yet, so a header that cannot be created leaves the tabs as they
  // were.
  if (!header->Create(r, headerSkin)) {
    header->owner = nullptr;
    return 0;
  }
  // Must come before InsertAt: index still means the displaced header here, and the new one
  // already stands in its place.
  MoveHeaders(index, width);
  headers.InsertAt(index, header);
  pages.InsertAt(index, CRefPtr<CTabPage>(page));
  page->owner = this;
  UIRect client;
  GetClientRect(&client);
  // Brings the page's top left corner to that of the client area; its size is kept.
  page->Move(client.left - page->rect.left, client.top - page->rect.top);
  header->Repaint();
  // Keeps currentTab on the same page, so that SetCurSel hides the right one. With tab 1 current,
  // inserting at 0 makes it 2 before the new tab 0 is selected.
  if (currentTab >= index) ++currentTab;
  SetCurSel(index);
  return 1;
}

i32 CTabControl::DeleteTab(i32 index) {
  const i32 count = GetTabCount();
  if (index < 0 || index >= count) return 0;
  // Measured before the removal, as the distance between neighbouring left edges; after the last
  // tab there is nothing to shift.
  const i32 width = index + 1 < count ? headers[index + 1]->rect.left - headers[index]->rect.left : 0;
  pages[index]->owner = nullptr;
  headers[index]->owner = nullptr;
  pages.RemoveAt(index);
  headers.RemoveAt(index);
  MoveHeaders(index, -width);
  if (currentTab > index) {
    --currentTab;
  } else if (currentTab == index) {
    // The old index now belongs to another tab or to none, so it is cleared before SetCurSel could
    // take it for the previous selection. The tab to the left is chosen, or the new first one when
    // tab 0 goes; with no tabs left the selection stays -1.
    currentTab = -1;
    const i32 neighbour = index > 0 ? index - 1 : 0;
    if (neighbour < GetTabCount()) SetCurSel(neighbour);
  }
  return 1;
}

// Returns the previous selection, or -1 if there was none or the index is out of range. Hiding
// comes before showing so that selecting the current tab again leaves its page visible.
i32 CTabControl::SetCurSel(i32 index) {
  if (index < 0 || index >= GetTabCount()) return -1;
  const i32 previous = currentTab;
  currentTab = index;
  if (previous >= 0 && previous < GetTabCount()) {
    headers[previous]->Repaint();
    pages[previous]->Show(0);
  }
  headers[index]->Repaint();
  pages[index]->Show(1);
  return previous;
}

// Children alternate between header and page: 4 is the header of tab 2 and 5 is its page.
CUIElement* CTabControl::GetChild(i32 index) {
  if (index < 0 || index / 2 >= GetTabCount()) return nullptr;
  if (index % 2 == 0) return headers[index / 2].Get();
  return pages[index / 2].Get();
}

CUIElement* CTabControl::ChildFromPoint(i32 x, i32 y) {
  if (rect.Contains(x, y) && currentTab >= 0 && !(controlState & kControlHidden)) {
    return CurrentPage()->ChildFromPoint(x, y);
  }
  if (controlState & kControlHidden) return nullptr;
  for (const CRefPtr<CTabHeader>& header : headers) {
    // Answers with the control instead of the header, so that the click arrives at OnLButtonDown
    // below.
    if (header->HitTest(x, y)) return this;
  }
  return nullptr;
}

i32 CTabControl::ToPage(i32 (CUIElement::*operation)(i32, i32, u32), i32 x, i32 y, u32 keyState) {
  // The local reference keeps the page alive if its handler removes the tab.
  CRefPtr<CTabPage> page(CurrentPage());
  return page ? (page.Get()->*operation)(x, y, keyState) : 0;
}

i32 CTabControl::GetCursor(i32 x, i32 y, u32 keyState) {
  CTabPage* page = CurrentPage();
  return page != nullptr ? page->GetCursor(x, y, keyState) : -1;
}

i32 CTabControl::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  CTabPage* page = CurrentPage();
  return page != nullptr ? page->OnMouseWheel(x, y, delta, keyState) : 0;
}

i32 CTabControl::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  i32 accepted = -1;
  // Runs from last to first, so the later header wins where two overlap. If the top level answers
  // 0, the search goes on to another header under the point, and with none accepted the click goes
  // to the page.
  for (i32 i = GetTabCount() - 1; i >= 0; --i) {
    if (!headers[i]->HitTest(x, y)) continue;
    if (SendToTopLevel(kTabAskSwitch, u32(controlId), u32(i)) == 0) continue;
    accepted = i;
    break;
  }
  if (accepted < 0) return ToPage(&CUIElement::OnLButtonDown, x, y, keyState);
  // The sound is played only for a real change of tab and comes from the clicked header's own
  // skin.
  if (accepted != currentTab) {
    CSkin* headerSkin = headers[accepted]->skin;
    const i32 number = headerSkin != nullptr ? headerSkin->GetPartSound(kCurrentHeaderPart) : -1;
    if (number >= 0) interfaceSounds->PlayInterfaceSound(number, GetInterfaceSoundName(number));
  }
  SetCurSel(accepted);
  return 1;
}

i32 CTabControl::OnKeyDown(u32 key, u32 keyState) {
  CRefPtr<CTabPage> page(CurrentPage());
  return page ? page->OnKeyDown(key, keyState) : 0;
}

i32 CTabControl::OnKeyUp(u32 key, u32 keyState) {
  CRefPtr<CTabPage> page(CurrentPage());
  return page ? page->OnKeyUp(key, keyState) : 0;
}

i32 CTabControl::OnFocus(i32 gained) {
  CRefPtr<CTabPage> page(CurrentPage());
  return page ? page->OnFocus(gained) : 0;
}

void CTabControl::SetFocusedChild(CUIElement* child, i32 capture) {
  // The parent sees this control as the focused child, not the element inside the page; a null
  // child is passed on as null to clear the focus.
  if (parent != nullptr) parent->SetFocusedChild(child != nullptr ? this : nullptr, capture);
}

CUIElement* CTabControl::FindItem(i32 id) {
  if (id == controlId) return this;
  // Searches each page in tab order, hidden ones included; the first match wins.
  for (const CRefPtr<CTabPage>& page : pages) {
    if (CUIElement* found = page->GetItem(id)) return found;
  }
  return nullptr;
}

i32 CTabControl::HandleMnemonic(u32 key) {
  CRefPtr<CTabPage> page(CurrentPage());
  // The current page gets the key before the headers, so its mnemonics win over a tab's.
  if (page && !(controlState & kControlHidden) && page->DispatchMnemonic(key) != 0) return 1;
  for (i32 i = 0; i < GetTabCount(); ++i) {
    // Held for the call, since the simulated click may lead to tabs being removed.
    CRefPtr<CTabHeader> header(headers[i].Get());
    if (header->HandleMnemonic(key) != 0) return 1;
  }
  return 0;
}
