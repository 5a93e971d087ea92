// The interface's keys on the production tab bar: a tab chosen by number, stepping to the next
// or previous tab that lists items, and scrolling the current tab's items by a line. Each acts
// only while the main panel is the tab bar and its tab control exists.
#include "hud/game_interface.h"
#include "hud/tabs/tab_bar.h"

namespace {

CTabControl* ShownProductionTabs() {
  CTabBar* bar = GetTabBar();
  return bar ? bar->tabControl : nullptr;
}

bool ListsItems(const CTabControl& tabs, i32 index) {
  CProductionTab* page = GetProductionPage(tabs, index);
  return page && page->GetItemCount() > 0;
}

}  // namespace

void CGameInterface::SelectProductionTab(i32 index) {
  CTabControl* tabs = ShownProductionTabs();
  // A script names the index: one outside the tabs is refused like an empty tab.
  if (!tabs || !ListsItems(*tabs, index)) return;
  const i32 current = tabs->GetCurSel();
  if (current != -1 && current != index) {
    if (CProductionTab* old = GetProductionPage(*tabs, current)) old->OnTabChange(1, 0);
    GetProductionPage(*tabs, index)->OnTabChange(0, 1);
  }
  tabs->SetCurSel(index);
}

void CGameInterface::StepProductionTab(i32 step) {
  CTabControl* tabs = ShownProductionTabs();
  if (!tabs || tabs->GetCurSel() < 0) return;
  const i32 count = tabs->GetTabCount();
  i32 index = tabs->GetCurSel();
  // Every tab is tried once, the current one last; with none listing items nothing changes.
  for (i32 tried = 0; tried < count; ++tried) {
    index = step < 0 ? (index == 0 ? count - 1 : index - 1) : (index + 1 == count ? 0 : index + 1);
    if (ListsItems(*tabs, index)) return SelectProductionTab(index);
  }
}

void CGameInterface::ScrollProductionTab(i32 step) {
  CTabControl* tabs = ShownProductionTabs();
  CProductionTab* page = tabs ? GetProductionPage(*tabs, tabs->GetCurSel()) : nullptr;
  if (!page) return;
  if (step < 0) page->ScrollBack(0);
  else page->ScrollForward(0);
}
