/*
 * Keeps a tab page's focus, visibility and messages in step with the tab control that owns it.
 * Focus changes are recorded here and passed up through the owner, while messages skip the owner
 * and go to its top-level dialog. Without an owner, focus stays local and messages answer 0.
 */
#include "ui/tab_page.h"

#include "ui/skin_set.h"
#include "ui/tab_control.h"

CTabPage::CTabPage(const char* resourceName, CSkin* pageSkin) {
  LoadFromResource(resourceName, pageSkin != nullptr ? pageSkin : DefaultSkin());
}

CSkin* CTabPage::DefaultSkin() { return GetSkin(kDefaultTabPageSkin); }

CUIElement* CTabPage::GetParent() { return owner; }

void CTabPage::SetFocusedChild(CUIElement* child, i32 capture) {
  auto setCapture = [this](i32 on) {
    if (on) dialogState |= kDialogChildCapture;
    else dialogState &= ~u32(kDialogChildCapture);
  };
  if (child != nullptr && child == focusedChild.Get()) {
    setCapture(capture);
    if (owner != nullptr) owner->SetFocusedChild(this, capture);
    return;
  }
  if (focusedChild) focusedChild->OnFocus(0);
  if (child != nullptr) {
    setCapture(capture);
    focusedChild.Reset(child);
    // The new child is recorded before the owner hears of the change, and told of its focus only
    // afterwards.
    if (owner != nullptr) owner->SetFocusedChild(this, capture);
    child->OnFocus(1);
    return;
  }
  if (!focusedChild) return;
  dialogState &= ~u32(kDialogOwnFocus);
  if (owner != nullptr) owner->SetFocusedChild(nullptr, 0);
  focusedChild.Release();
  setCapture(0);
}

i32 CTabPage::Show(i32 show) {
  const bool shown = !(dialogState & kDialogHidden);
  if ((show != 0) == shown) return shown ? 1 : 0;
  if (show) dialogState &= ~u32(kDialogHidden);
  else dialogState |= kDialogHidden;
  Repaint();
  return shown ? 1 : 0;
}

i32 CTabPage::SendMessage(u32 message, u32 wParam, u32 lParam) {
  if (owner == nullptr) return 0;
  CUIElement* top = owner->GetTopLevel();
  // If the page itself were the top, the virtual call below would come straight back here without
  // end.
  if (top == this || !top->IsDialog()) return 0;
  return static_cast<CDialog*>(top)->SendMessage(message, wParam, lParam);
}
