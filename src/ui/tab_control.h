// CTabControl: a row of caption tabs along the top and one page per tab below them, of which
// only the current tab's is shown. Screens load the pages and hand them over with InsertTab.
// Mouse, wheel and keys go to the current page; a press on a tab first asks the top-level
// window's procedure (message kTabAskSwitch) and plays the tab skin's switch sound.
#pragma once

#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/control.h"
#include "ui/tab_page.h"

class CTabControl;

inline constexpr i32 kDefaultTabControlSkin = 8;
// To the top-level window's procedure before a tab is switched to by the mouse or a mnemonic:
// wParam the control's id, lParam the tab; an answer of 0 keeps the current tab.
inline constexpr u32 kTabAskSwitch = u32(-552);

// The caption tab of one page: part 1 of its skin while its page is the current one.
class CTabHeader : public CUIElement {
 public:
  CUIElement* GetParent() override;
  const CWideString* GetText() override { return &caption; }
  i32 GetSkinPartId() override;
  // A key equal to the mnemonic presses the tab control at the header's centre.
  i32 HandleMnemonic(u32 key);

  CTabControl* owner = nullptr;
  CWideString caption;
  i32 mnemonic = -1;
};

class CTabControl : public CControl {
 public:
  ~CTabControl() override;

  using CControl::Create;
  // The tab row takes the top of rect (dialog units unless the style has its top bit); the
  // control itself starts below it, overlapping its top frame. A null skin is the default.
  i32 Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin);

  // index 0 .. tab count; a null caption is the page's title, a null skin the one the control's
  // skin names. The new tab becomes the current one. 0 when the tab cannot be made.
  i32 InsertTab(i32 index, CTabPage* page, const CWideString* caption, CSkin* headerSkin);
  // 0 when the index is not a tab.
  i32 DeleteTab(i32 index);
  // The previous current tab; -1 and no change for an index that is not a tab.
  i32 SetCurSel(i32 index);
  i32 GetCurSel() const { return currentTab; }
  i32 GetTabCount() const { return pages.GetSize(); }
  CTabPage* GetPage(i32 index) const { return pages[index].Get(); }
  CTabHeader* GetHeader(i32 index) const { return headers[index].Get(); }

  CUIElement* GetChild(i32 index) override;
  CUIElement* ChildFromPoint(i32 x, i32 y) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnLButtonUp, x, y, k); }
  i32 OnRButtonDown(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnRButtonDown, x, y, k); }
  i32 OnRButtonUp(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnRButtonUp, x, y, k); }
  i32 OnMButtonDown(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnMButtonDown, x, y, k); }
  i32 OnMButtonUp(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnMButtonUp, x, y, k); }
  i32 OnLButtonClick(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnLButtonClick, x, y, k); }
  i32 OnLButtonDblClk(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnLButtonDblClk, x, y, k); }
  i32 OnRButtonClick(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnRButtonClick, x, y, k); }
  i32 OnRButtonDblClk(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnRButtonDblClk, x, y, k); }
  i32 OnMButtonClick(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnMButtonClick, x, y, k); }
  i32 OnMButtonDblClk(i32 x, i32 y, u32 k) override { return ToPage(&CUIElement::OnMButtonDblClk, x, y, k); }
  i32 OnKeyDown(u32 key, u32 keyState) override;
  i32 OnKeyUp(u32 key, u32 keyState) override;
  // The current page's focused control is told too: a field there must not go on showing its
  // caret once another control of the dialog has the focus.
  i32 OnFocus(i32 gained) override;
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  CUIElement* FindItem(i32 id) override;
  i32 HandleMnemonic(u32 key) override;

 private:
  CTabPage* CurrentPage() const { return currentTab >= 0 ? pages[currentTab].Get() : nullptr; }
  i32 ToPage(i32 (CUIElement::*operation)(i32, i32, u32), i32 x, i32 y, u32 keyState);
  CSkin* DefaultHeaderSkin() const;
  // The bottom of the tab row: the control's top plus the height of its top frame.
  i32 HeaderBottom() const;
  i32 TabWidth(const CWideString* caption, const CWideString& shown, CSkin* headerSkin) const;
  void MoveHeaders(i32 from, i32 dx);

  CRefPtrArray<CTabPage> pages;
  CRefPtrArray<CTabHeader> headers;
  i32 currentTab = -1;
};
