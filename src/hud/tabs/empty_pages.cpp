// The empty strike page.
#include "hud/tabs/empty_pages.h"

#include "hud/tabs/tab_bar.h"

// Goes through a rebuild's steps without adding items, ending with the bar's tab choice.
void LayOutEmptyPage(CProductionTab& page) {
  page.requestedFirstItem = page.firstVisibleItem;
  page.ClearItems();
  page.LayoutVisibleItems();
  if (CTabBar* bar = GetTabBar()) bar->SelectNonEmptyTab();
}
