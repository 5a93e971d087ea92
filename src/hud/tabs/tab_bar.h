// CTabBar: the production tab bar, the main panel of window kind 3, a dialog whose tab control
// holds the production pages (CProductionTab). The interface recognises it by its kind in
// MainPanelWindow; GetTabBar answers it there. Main thread, under the frame semaphore.
#pragma once

#include "hud/interface_windows.h"
#include "hud/tabs/production_tab.h"
#include "platform/types.h"
#include "ui/dialog.h"
#include "ui/tab_control.h"

inline constexpr i32 kTabBarWindowKind = 3;

class CTabBar : public CDialog {
 public:
  i32 GetWindowKind() override { return kTabBarWindowKind; }

  // A child of the dialog (the dialog holds it); null until the pages are made.
  CTabControl* tabControl = nullptr;
};

// The main panel when it is the tab bar, else null.
inline CTabBar* GetTabBar() {
  CDialog* panel = MainPanelWindow.Get();
  return panel && panel->GetWindowKind() == kTabBarWindowKind ? dynamic_cast<CTabBar*>(panel) : nullptr;
}

// The page of tab index of the bar's tab control; null outside the tabs or for another page.
inline CProductionTab* GetProductionPage(const CTabControl& tabs, i32 index) {
  return index >= 0 && index < tabs.GetTabCount() ? dynamic_cast<CProductionTab*>(tabs.GetPage(index)) : nullptr;
}
