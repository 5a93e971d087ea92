// CTabPage: one page of a tab control. It is a dialog made from its own template that never
// runs and never enters the window stack: it lives inside its tab control, shows and hides at
// once (no slide, no sound), asks the tab control for the focus, and sends its controls'
// messages to the procedure of the window that holds the tab control.
#pragma once

#include "platform/types.h"
#include "ui/dialog.h"

class CTabControl;

inline constexpr i32 kDefaultTabPageSkin = 21;

class CTabPage : public CDialog {
 public:
  CTabPage() = default;
  // Loaded from the named template; a null skin is the default page skin.
  CTabPage(const char* resourceName, CSkin* pageSkin);

  using CDialog::Create;
  i32 Create(u32 newStyle, const UIRect& r, CSkin* pageSkin) {
    return CDialog::Create(newStyle, r, pageSkin != nullptr ? pageSkin : DefaultSkin());
  }

  CUIElement* GetParent() override;
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  // The visibility before the call; an unchanged state does nothing.
  i32 Show(i32 show) override;
  // 0 while no tab control owns the page: there is nobody to tell.
  i32 SendMessage(u32 message, u32 wParam, u32 lParam) override;

  CTabControl* owner = nullptr;  // not counted: the tab control holds the page

 private:
  static CSkin* DefaultSkin();
};
