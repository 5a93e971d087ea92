// The dialog area from the bars' edges and the layout bits of the interface state word.
#include "hud/panel/dialog_area.h"

#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/panel/main_command_panel.h"
#include "hud/tabs/tab_bar.h"
#include "ui/dialog.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kTabBarKind = 3;

}  // namespace

// The area starts as the whole screen and each bar in play then cuts one edge. The group bar is
// handled last and sets its edge outright, so when both bars lie on the same side it is the group
// bar's edge that counts.
void GetDialogArea(UIRect& area) {
  area = UIRect{0, 0, UIScreenWidth(), UIScreenHeight()};
  const u32 flags = InterfaceState;
  if (CDialog* bar = InterfaceBarWindow.Get()) {
    if (flags & kStateBarAtBottom) area.bottom = bar->rect.top;
    else area.top = bar->rect.bottom;
  }
  CMainCommandPanel* panel = ObjectCommandPanel();
  CGroupBar* groups = panel != nullptr ? panel->groupBar.Get() : nullptr;
  if (groups != nullptr && groups->IsOpen() && (flags & kStateObjectPanelShown)) {
    if (flags & kStateArrangementMask) area.bottom = groups->rect.top;
    else area.top = groups->rect.bottom;
  }
}

void RefreshTabBar(i32 full) {
  CDialog* main = MainPanelWindow.Get();
  // The main panel window can hold another kind of dialog, so the kind is tested before the tab
  // bar is fetched and touched.
  if (main == nullptr || main->GetWindowKind() != kTabBarKind) return;
  CTabBar* bar = GetTabBar();
  if (bar == nullptr) return;
  if (full) bar->Rebuild();
  else bar->RemoveTabTooltips();
}
