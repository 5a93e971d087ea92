// Adding an item to a production tab page: its entries in the item lists and, while it still
// fits the window, its item button with the widgets on it, as the grid makes them.
#include "hud/tabs/production_tab.h"

void CProductionTab::AppendToLists(const CWideString& name, const CWideString& description, const CWideString& leftText,
                                   const CWideString& rightText, const CWideString& caption, i32 active, i32 icon0,
                                   i32 icon1) {
  if (HasToggleItems()) items.checkStates.push_back(0);
  items.activeFlags.push_back(active);
  items.names.push_back(name);
  items.descriptions.push_back(description);
  if (HasCornerIcons()) items.icons.push_back(CItemIcons{{icon0, icon1}});
  if (HasCaptions()) items.captions.push_back(caption);
  if (HasLeftTexts()) items.leftTexts.push_back(leftText);
  if (HasRightTexts()) items.rightTexts.push_back(rightText);
  if (HasItemBars()) {
    items.barFlags.push_back(0);
    items.barMaxima.push_back(0);
    items.barPositions.push_back(0);
  }
  if (UsesMarkerBars()) items.markers.emplace_back();
  items.meshes.emplace_back();
  items.viewRecords.push_back(nullptr);
  items.meshesCreated.push_back(0);
}

i32 CProductionTab::AddItem(const CWideString& name, const CWideString& description, const CWideString& leftText,
                            const CWideString& rightText, const CWideString& caption, i32 active, i32 gaugeA,
                            i32 gaugeB, i32 icon0, i32 icon1) {
  (void)gaugeA, (void)gaugeB;  // no page shows extra gauges
  AppendToLists(name, description, leftText, rightText, caption, active, icon0, icon1);
  itemCount = GetItemCount();
  const i32 n = itemCount - 1;
  if (itemCount > visibleSlots) return n;
  i32 originX = 0, originY = 0;
  GridOrigin(originX, originY);

  MakeSlotWidgets(n, n, originX, originY);
  return n;
}
