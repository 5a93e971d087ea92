// The grid and purchase layers shared by the units, buildings and strike pages.
#include "hud/tabs/purchase_tab.h"

#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/kept_text.h"
#include "hud/tabs/tab_layout.h"
#include "players/player.h"
#include "ui/anim_button.h"

CPlayer* ProductionPagePlayer() {
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->player : nullptr;
}

CWideString FormatKeptNumber(CKeptTranslation& format, i32 value) {
  CWideString out;
  out.Format(format.Get().Text(), value);
  return out;
}

CWideString PendingCountText(i32 count) {
  static CKeptTranslation format("translateProducedUnitsCountFormat");
  return count >= 1 ? FormatKeptNumber(format, count) : CWideString();
}

// A negative gap means not computed yet. The first call fixes it from itemArea, which Layout
// stores before it asks for the margins; a call before that would keep a gap taken from an unset
// area.
i32 CItemGridTab::GetGridMarginX() {
  if (gridGapX < 0) gridGapX = ThreeColumnMargin(itemArea);
  return gridGapX;
}

i32 CItemGridTab::GetGridMarginY() {
  if (gridGapY < 0) gridGapY = TwoRowMargin(itemArea);
  return gridGapY;
}

// The first option affects just the two scroll buttons, while the second needs the item widgets
// made again. The seen value is stored with each change, so the work is done once.
void CItemGridTab::FollowTooltipOptions() {
  if (OnlyRequiredTooltips != onlyRequiredTooltipsSeen) {
    onlyRequiredTooltipsSeen = OnlyRequiredTooltips;
    ApplyOnlyRequiredTooltips();
  }
  if (ShowDescriptionsAsTooltips != showDescriptionsSeen) {
    showDescriptionsSeen = ShowDescriptionsAsTooltips;
    CreateItemButtons();
  }
}

// The record, buy flag, count and info lists each grow by one entry per call, which keeps them
// parallel to the item index. A null queue counts as 0 and gives an empty right text.
i32 CPurchaseTab::AddPurchaseItem(i32 recordId, i32 can, const CProductionQueue* queue,
                                  CProductionItem info, const char* titleKey, CKeptTranslation& priceFormat,
                                  const CWideString& caption, i32 icon0, i32 icon1) {
  const i32 count = queue != nullptr ? queue->orders.GetSize() : 0;
  itemRecords.push_back(recordId);
  canBuy.push_back(can);
  pendingCounts.push_back(count);
  CWideString title, description;
  BuildItemTexts(titleKey, recordId, info, title, description);
  const CRecordEntry* entry = GetRecordEntry(recordId);
  const CWideString price = FormatKeptNumber(priceFormat, entry != nullptr ? i32(entry->GetValue(kValuePrice)) : 0);
  // The info is moved only after the texts were built from it, and it must be in the list before
  // StartItemMarkers, which gets that list and the new index.
  itemInfos.push_back(std::move(info));
  const i32 item = AddItem(title, description, price, PendingCountText(count), caption, can, -1, -1, icon0, icon1);
  StartItemMarkers(*this, queue, itemInfos, item);
  return item;
}

void CPurchaseTab::RefreshPurchaseItem(const CPlayer& player, i32 i, i32 can, const CProductionQueue* queue,
                                       const char* titleKey) {
  if (can != canBuy[size_t(i)]) {
    canBuy[size_t(i)] = can;
    // The stored flag changes for an item outside the window too; the button is touched only when
    // a slot shows the item.
    if (InList(items.activeFlags, i)) items.activeFlags[size_t(i)] = can;
    const i32 slot = VisibleSlot(i, slots.buttons.size());
    if (slot >= 0 && slots.buttons[size_t(slot)]) slots.buttons[size_t(slot)]->Enable(can);
  }
  const i32 count = queue != nullptr ? queue->orders.GetSize() : 0;
  if (count != pendingCounts[size_t(i)]) {
    pendingCounts[size_t(i)] = count;
    SetItemRightText(i, PendingCountText(count));
  }
  RefreshItemRequirements(*this, player, titleKey, itemRecords[size_t(i)], itemInfos, i);
  // This runs even when the count is unchanged, because one order may have ended as another came,
  // or an order's progress may have moved.
  SyncItemMarkers(*this, queue, itemInfos, i);
}
