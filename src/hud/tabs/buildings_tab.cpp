// The buildings pages: which building types they list, the full rebuild and the per-tick
// upkeep that follows the player's money, purchases and buildings, the construction unit's
// entries of the constructions page, and the clicks that begin a placement or cancel.
#include "hud/tabs/buildings_tab.h"

#include "core/trace_log.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/tabs/tab_layout.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"
#include "objects/map_object.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "ui/anim_button.h"
#include "ui/skin_set.h"
#include "units/build_robot.h"

namespace {

// Lists the player's building production entries as items to buy and keeps them current. Rebuild
// empties the page and refills it; Update compares the player's state with the values remembered
// from the last pass and either patches single items or falls back to Rebuild. itemRecords,
// canBuy, pendingCounts and itemInfos run in parallel, one element per record item. The
// construction unit's entries follow the records, so an item at or past itemRecords.size() is
// entry k = item - itemRecords.size(), and clicks and model lookups split on that border.
constexpr const char* kTitleFormatKey = "translateSimpleBuildingNameTooltipFormat";

CKeptTranslation& CountFormat() {
  static CKeptTranslation text("translateProducedUnitsCountFormat");
  return text;
}
CKeptTranslation& PriceFormat() {
  static CKeptTranslation text("translateBuildingPriceFormat");
  return text;
}
CKeptTranslation& TitleFormat() {
  static CKeptTranslation text(kTitleFormatKey);
  return text;
}

CPlayer* PagePlayer() {
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->player : nullptr;
}

// Null when the player has no global player or no technology; ListSize counts that as an empty
// list, so the page then shows no records.
const CIntArray* ProductionBuildingsOf(const CPlayer& player) {
  const CPlayerTechnology* technology = player.globalPlayer ? player.globalPlayer->technology : nullptr;
  return technology != nullptr ? &technology->productionBuildings : nullptr;
}

i32 ListSize(const CIntArray* list) { return list != nullptr ? list->GetSize() : 0; }

CWideString FormatNumber(CKeptTranslation& format, i32 value) {
  CWideString out;
  out.Format(format.Get().Text(), value);
  return out;
}

// A count of 0 gives an empty text, so the label vanishes when the last pending purchase goes.
CWideString CountText(i32 count) { return count >= 1 ? FormatNumber(CountFormat(), count) : CWideString(); }

// A record that is missing or too short to hold the field yields 0, which shares no bit with a
// page and so keeps the record off both.
u32 TabMaskOf(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry != nullptr && entry->GetFieldCount() > kValueBuildingTabMask ? entry->GetValue(kValueBuildingTabMask)
                                                                            : 0;
}

const char* RecordName(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry != nullptr && entry->GetName() != nullptr ? entry->GetName() : "?";
}

// The i-th set bit of the entry mask among bits 0 and 1, or -1.
i32 NthEntryBit(u32 mask, i32 k) {
  // k counts down over the set bits. With mask 2 and k 0, bit 0 is skipped and 1 is returned; with
  // mask 3 and k 1, bit 0 lowers k to 0 and bit 1 is returned.
  for (i32 i = 0; i < kRobotEntries; ++i)
    if (mask & (1u << i)) {
      if (k == 0) return i;
      --k;
    }
  return -1;
}

CGeneric* RememberedRobot(i32 entry) {
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->GetRememberedBuilder(entry) : nullptr;
}

}  // namespace

i32 CBuildingsTab::UsesExtendedTooltips() { return ShowBuildBuildingTooltipsEx; }

// -1 stands for no skin when the loaded skin set is too short to hold the bar's.
i32 CBuildingsTab::GetBarSkin() { return GetSkinCount() > kUnitsBarSkin ? kUnitsBarSkin : -1; }

i32 CBuildingsTab::GetItemButtonSkin() { return kUnitsItemButtonSkin; }

i32 CBuildingsTab::GetGridMarginX() {
  // A negative gap means not measured yet. It is worked out once from itemArea and then kept, so
  // itemArea must be set before the first call.
  if (gridGapX < 0) gridGapX = ThreeColumnMargin(itemArea);
  return gridGapX;
}

i32 CBuildingsTab::GetGridMarginY() {
  if (gridGapY < 0) gridGapY = TwoRowMargin(itemArea);
  return gridGapY;
}

CWideString CBuildingsTab::GetTabName() const {
  static CKeptTranslation buildings("translateTabTooltipNameBuildRobotBuildings");
  static CKeptTranslation constructions("translateTabTooltipNameBuildRobotConstructions");
  return (tabMask & kArmedTabMask) ? buildings.Get() : constructions.Get();
}

void CBuildingsTab::CountRobotEntries(i32& count, u32& mask) const {
  count = 0;
  mask = 0;
  // The buildings page never lists the construction unit's entries.
  if (!(tabMask & kCivilTabMask)) return;
  // The mask is kept beside the count because the listed items are numbered without gaps: if only
  // entry 1 has a unit, it is item k = 0.
  for (i32 i = 0; i < kRobotEntries; ++i)
    if (RememberedRobot(i) != nullptr) {
      ++count;
      mask |= 1u << i;
    }
}

i32 CBuildingsTab::RobotEntryOfItem(i32 k) const {
  return k >= 0 && k < robotEntryCount ? NthEntryBit(robotEntryMask, k) : -1;
}

// Appends one element to each parallel list and one item to the page. Rebuild calls it for all
// records before it adds the construction unit's entries, which keeps the item index equal to the
// index in itemRecords.
void CBuildingsTab::AddRecordItem(const CPlayer& player, i32 recordId) {
  const i32 can = player.CanBuyBuilding(recordId) ? 1 : 0;
  const CProductionQueue* queue = FindPendingQueue(player, recordId);
  const i32 count = queue != nullptr ? queue->orders.GetSize() : 0;
  itemRecords.push_back(recordId);
  canBuy.push_back(can);
  pendingCounts.push_back(count);
  CProductionItem info = MakeProductionItem(player, recordId);
  CWideString title, description;
  BuildItemTexts(kTitleFormatKey, recordId, info, title, description);
  const CRecordEntry* entry = GetRecordEntry(recordId);
  const CWideString price = FormatNumber(PriceFormat(), entry != nullptr ? i32(entry->GetValue(kValuePrice)) : 0);
  // Must be stored before StartItemMarkers, which gets the list together with the new item's
  // index. The texts are built earlier, while info still holds its contents.
  itemInfos.push_back(std::move(info));
  const i32 item = AddItem(title, description, price, CountText(count), CWideString(), can, -1, -1, -1, -1);
  StartItemMarkers(*this, queue, itemInfos, item);
}

void CBuildingsTab::Rebuild() {
  CPlayer* player = PagePlayer();
  if (player == nullptr) return;
  // Taken before the items are cleared, so that the layout at the end is asked for the same scroll
  // position.
  requestedFirstItem = firstVisibleItem;
  ClearItems();
  CountRobotEntries(robotEntryCount, robotEntryMask);
  itemRecords.clear();
  productionCopy.clear();
  canBuy.clear();
  pendingCounts.clear();
  itemInfos.clear();
  const CIntArray* list = ProductionBuildingsOf(*player);
  // The whole list is copied, including records this page filters out, because Update compares the
  // copy with the player's full list.
  for (i32 i = 0; i < ListSize(list); ++i) productionCopy.push_back(i32((*list)[i]));
  for (i32 record : productionCopy)
    if (TabMaskOf(record) & u32(tabMask)) AddRecordItem(*player, record);
  // These items are active from the start and have no pending count; Update's loop over the
  // records does not touch them.
  for (i32 k = 0; k < robotEntryCount; ++k) {
    CWideString name, description, price, title;
    GetRobotEntryTexts(k, name, description, price);
    title.Format(TitleFormat().Get().Text(), name.Text());
    AddItem(title, description, price, CWideString(), CWideString(), 1, -1, -1, -1, -1);
  }
  LayoutVisibleItems();
  if (CTabBar* bar = GetTabBar()) bar->SelectNonEmptyTab();
}

// Brings the page up to date in rising order of cost: tooltip options first, then a check whether
// the set of items changed, and only if it did not, the single items.
void CBuildingsTab::Update() {
  CPlayer* player = PagePlayer();
  if (player == nullptr) return;
  if (OnlyRequiredTooltips != onlyRequiredTooltipsSeen) {
    onlyRequiredTooltipsSeen = OnlyRequiredTooltips;
    ApplyOnlyRequiredTooltips();
  }
  if (ShowDescriptionsAsTooltips != showDescriptionsSeen) {
    showDescriptionsSeen = ShowDescriptionsAsTooltips;
    CreateItemButtons();
  }
  const CIntArray* list = ProductionBuildingsOf(*player);
  // Differing sizes settle the matter and stop the loop below before it starts, so productionCopy
  // is indexed only when both lists are equally long.
  bool changed = i32(productionCopy.size()) != ListSize(list);
  for (i32 i = 0; !changed && i < ListSize(list); ++i) changed = productionCopy[size_t(i)] != i32((*list)[i]);
  i32 robots = 0;
  u32 mask = 0;
  CountRobotEntries(robots, mask);
  // The mask is compared as well as the count: if the unit of entry 0 goes as one for entry 1
  // appears, the count stays 1 while the mask turns from 1 to 2.
  if (changed || robots != robotEntryCount || mask != robotEntryMask) {
    Rebuild();
    return;
  }
  for (i32 i = 0; i < i32(itemRecords.size()); ++i) {
    const i32 record = itemRecords[size_t(i)];
    const i32 can = player->CanBuyBuilding(record) ? 1 : 0;
    if (can != canBuy[size_t(i)]) {
      canBuy[size_t(i)] = can;
      // The flag is stored even for an item scrolled out of view, since its button reads it when
      // it is next made; only a button now on show is switched directly.
      if (InList(items.activeFlags, i)) items.activeFlags[size_t(i)] = can;
      const i32 slot = VisibleSlot(i, slots.buttons.size());
      if (slot >= 0 && slots.buttons[size_t(slot)]) slots.buttons[size_t(slot)]->Enable(can);
    }
    const CProductionQueue* queue = FindPendingQueue(*player, record);
    const i32 count = queue != nullptr ? queue->orders.GetSize() : 0;
    if (count != pendingCounts[size_t(i)]) {
      pendingCounts[size_t(i)] = count;
      SetItemRightText(i, CountText(count));
    }
    RefreshItemRequirements(*this, *player, kTitleFormatKey, record, itemInfos, i);
    SyncItemMarkers(*this, queue, itemInfos, i);
  }
}

// The outputs are emptied first, so an entry whose unit has gone leaves all three empty. Name and
// description come from the unit's own command texts, the price from the build robot.
void CBuildingsTab::GetRobotEntryTexts(i32 k, CWideString& name, CWideString& description, CWideString& price) {
  name = CWideString();
  description = CWideString();
  price = CWideString();
  const i32 entry = RobotEntryOfItem(k);
  CGeneric* robot = entry >= 0 ? RememberedRobot(entry) : nullptr;
  if (robot == nullptr) return;
  const i32 command = kRobotEntryCommands[entry];
  if (COwnedObject* owned = AsOwnedObject(robot)) {
    CNarrowString scriptName, scriptText;
    i32 value = 0;
    if (owned->GetCommandTexts(command, &scriptName, &scriptText, &value)) {
      name = scriptName.ToWide();
      description = scriptText.ToWide();
    }
  }
  // A command without a description shows its name in that place.
  if (description.Length() == 0) description = name;
  auto* builder = dynamic_cast<CBuildRobot*>(robot);
  const i32 cost = builder != nullptr ? builder->GetCommandPrice(command) : 0;
  if (cost > 0) price = FormatNumber(PriceFormat(), cost);
}

i32 CBuildingsTab::OnItemClick(i32 item, i32 doubleClick) {
  CGameInterface* local = LocalInterface();
  // The second click of a double click counts as handled but does nothing, so one double click
  // does not begin two placements.
  if (doubleClick != 0 || local == nullptr || item < 0) return 1;
  if (item < i32(itemRecords.size())) {
    // For whoever reads the log of a game played by hand.
    WriteTraceLog("Place %s\n", RecordName(itemRecords[size_t(item)]));
    local->BeginRecordPlacement(itemRecords[size_t(item)]);
    return 1;
  }
  // Past the records: with 4 records and entry mask 2, item 4 becomes k = 0, which is entry 1 and
  // so command 34.
  ClickRobotEntry(item - i32(itemRecords.size()));
  return 1;
}

// Starts the entry's command on the remembered unit. The unit is checked again at the click,
// because it may have become inactive, left the block grid or changed its player since the page
// was built.
void CBuildingsTab::ClickRobotEntry(i32 k) {
  CGameInterface* local = LocalInterface();
  const i32 entry = RobotEntryOfItem(k);
  CGeneric* robot = entry >= 0 ? RememberedRobot(entry) : nullptr;
  if (local == nullptr || robot == nullptr || !robot->IsActive() || !(robot->flags & kFlagInBlockGrid) ||
      robot->GetPlayer() != local->player)
    return;
  COwnedObject* owned = AsOwnedObject(robot);
  if (owned == nullptr || !owned->IsSelected()) local->SelectObjectFromPanel(robot, 0, 0, 0, 0);
  const u32 command = u32(kRobotEntryCommands[entry]);
  // Fetched only after the unit has been selected; a command that is not in the list starts
  // nothing.
  CCommandEntryList* commands = local->GetSortedObjectList();
  const i32 at = commands->Find(command);
  if (at < 0) return;
  WriteTraceLog("Start command %u from the constructions page\n", command);
  local->BeginCommand((*commands)[at], at, nullptr, 0);
}

i32 CBuildingsTab::OnItemRightClick(i32 item) {
  CGameInterface* local = LocalInterface();
  // pendingCounts holds what the last Update or Rebuild saw. The construction unit's entries lie
  // outside itemRecords, so a right click on one returns 0.
  if (!InList(itemRecords, item) || pendingCounts[size_t(item)] < 1 || local == nullptr) return 0;
  WriteTraceLog("Cancel %s\n", RecordName(itemRecords[size_t(item)]));
  local->CancelBuildingPurchase(itemRecords[size_t(item)]);
  return 1;
}

const u32* CBuildingsTab::GetItemMeshes(i32 item, CPortraitMeshes& meshes) {
  if (InList(itemRecords, item)) return GetRecordMeshes(itemRecords[size_t(item)], meshes, 0);
  const i32 k = item - i32(itemRecords.size());
  if (k < 0 || k >= robotEntryCount) return nullptr;
  // The construction unit's entries show no model of their own.
  meshes.Clear();
  return nullptr;
}
