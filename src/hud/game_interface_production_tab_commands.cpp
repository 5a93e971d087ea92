// The interface's keys on the production tab bar: a tab chosen by number, stepping to the next
// or previous tab that lists items, scrolling the current tab's items by a line, and the
// standing options of the unit type under the mouse. Each acts only while the main panel is the
// tab bar and its tab control exists.
#include "hud/game_interface.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"
#include "objects/order.h"
#include "players/player_orders.h"
#include "players/player.h"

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

bool CGameInterface::ToggleTypeCommandFlag(u32 command) {
  CTabBar* bar = GetTabBar();
  i32 recordId = -1, item = -1;
  if (!bar || !player || !bar->GetUnitItemUnderMouse(recordId, item) || recordId == -1) return false;
  const CStandingOrderSetArray& standing = player->GetStandingOrders();
  const i32 set = standing.Find(TypeKeyOf(recordId));
  u32 value = 1;
  if (set >= 0) {
    const CStandingOrderArray& pairs = standing[set].orders;
    for (i32 k = 0; k < pairs.GetSize(); ++k)
      if (pairs[k].commandId == command) value = pairs[k].value ? 0 : 1;
  }
  CObjectRef<COrder> order;
  order.Attach(new COrder(u16(kOrderStandingOrder)));
  if (!order) return true;
  order->firstPoint[0] = u8(value);
  order->parameter = command;
  order->firstRecordId = recordId;
  IssueOrder(order.Get(), nullptr);
  // The page shows the new option at the next tick.
  panelRefreshCountdown = 0;
  return true;
}
