// The empty buildings and strike pages.
#include "hud/tabs/empty_pages.h"

#include "hud/panel/kept_text.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"

void LayOutEmptyPage(CProductionTab& page) {
  page.requestedFirstItem = page.firstVisibleItem;
  page.ClearItems();
  page.LayoutVisibleItems();
  if (CTabBar* bar = GetTabBar()) bar->SelectNonEmptyTab();
}

CWideString CBuildingsTab::GetTabName() const {
  static CKeptTranslation buildings("translateTabTooltipNameBuildRobotBuildings");
  static CKeptTranslation constructions("translateTabTooltipNameBuildRobotConstructions");
  return (tabMask & kArmedTabMask) ? buildings.Get() : constructions.Get();
}
