// The units page: which production entries it lists, their texts, the full rebuild, the
// per-tick upkeep that follows the player's money, purchases and standing orders, and the
// clicks that buy and cancel.
#include "hud/tabs/units_tab.h"

#include "core/trace_log.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/tabs/tab_layout.h"
#include "hud/tabs/tab_bar.h"
#include "players/global_player.h"
#include "players/player.h"
#include "ui/anim_button.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"

namespace {

constexpr const char* kTitleFormatKey = "translateProductionUnitNameFormat";
// Both tab masks together, 0x40 for armed and 0x80 for civil units.
constexpr u32 kTabBits = 0xC0;

// The text object is made at the first call and kept, as are those of the three functions below.
CKeptTranslation& PriceFormat() {
  static CKeptTranslation text("translateProductionUnitPriceFormat");
  return text;
}
CKeptTranslation& GroupFormat() {
  static CKeptTranslation text("translateNewUnitGroupShortFormat");
  return text;
}
CKeptTranslation& ArmedTabName() {
  static CKeptTranslation text("translateTabTooltipNameArmedTanks");
  return text;
}
CKeptTranslation& CivilTabName() {
  static CKeptTranslation text("translateTabTooltipNameCivils");
  return text;
}

// The technology's two parallel lists; empty without a technology.
struct CProductionLists {
  const CIntArray* units = nullptr;
  const CIntArray* armedFlags = nullptr;
  i32 Size() const { return units != nullptr ? units->GetSize() : 0; }
  i32 Record(i32 i) const { return i32((*units)[i]); }
  // An entry beyond the end of the flag list counts as unarmed. Record has no such check, so its
  // index must lie below Size.
  u32 Armed(i32 i) const { return armedFlags != nullptr && i < armedFlags->GetSize() ? (*armedFlags)[i] : 0; }
};

// The result points into the player's technology and owns nothing, so it is fetched anew for each
// pass and not stored.
CProductionLists ProductionListsOf(const CPlayer& player) {
  CProductionLists lists;
  const CPlayerTechnology* technology = player.globalPlayer ? player.globalPlayer->technology : nullptr;
  if (technology == nullptr) return lists;
  lists.units = &technology->productionUnits;
  lists.armedFlags = &technology->productionUnitFlags;
  return lists;
}


// Groups count from 0 but are shown from 1: group 0 appears as 1, and -1 gives an empty caption.
CWideString GroupCaption(i32 group) { return group == -1 ? CWideString() : FormatKeptNumber(GroupFormat(), group + 1); }

// The new-unit group of the record in the player's world, -1 for none.
i32 NewUnitGroupOf(const CGameInterface& local, const CPlayer& player, i32 recordId) {
  const i32 world = local.FindWorldBinding(&player);
  const i32 binding = local.FindTypeBinding(recordId, world);
  // A negative binding is turned away before the arrays are indexed.
  return binding >= 0 ? local.newUnitGroups[world].bindings[binding].group : -1;
}

i32 IconOf(i32 value, i32 icon) { return value != 0 ? icon : kNoIcon; }

// The answer is not null, so it can go straight into the log's %s.
const char* RecordName(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry != nullptr && entry->GetName() != nullptr ? entry->GetName() : "?";
}

}  // namespace

// The record's own bits win over the armed flag: a record with 0x80 is civil even if its flag is
// set. Without bits, or without a record, the flag decides.
i32 UnitTabMaskOf(i32 recordId, u32 armedFlag) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  const u32 bits = entry != nullptr ? entry->GetValue(kValueBuyFlags) & kTabBits : 0;
  if (bits == 0) return armedFlag != 0 ? kArmedTabMask : kCivilTabMask;
  return i32(bits);  // both bits: a mask no page has
}

i32 CUnitsTab::UsesExtendedTooltips() { return ShowBuildBuildingTooltipsEx; }

// A skin table too short to hold the units bar skin gives -1.
i32 CUnitsTab::GetBarSkin() { return GetSkinCount() > kUnitsBarSkin ? kUnitsBarSkin : -1; }

i32 CUnitsTab::Init(CTabControl& tabs, i32 index, i32 mask, i32 missionStarted) {
  const CWideString empty;
  const i32 result = AddToTabControl(tabs, index, &empty, &empty, GetSkin(kUnitsPageSkin),
                                     GetSkin(mask & kArmedTabMask ? kArmedTabSkin : kCivilTabSkin));
  // Set before Rebuild, which lists the entries whose mask equals this one.
  tabMask = mask;
  if (missionStarted) {
    Rebuild();
  } else {
    requestedFirstItem = firstVisibleItem;
    LayoutVisibleItems();
  }
  return result;
}

CWideString CUnitsTab::GetTabName() const {
  return (tabMask & kArmedTabMask) ? ArmedTabName().Get() : CivilTabName().Get();
}

// The standing options are read from the page's copy, not from the player, so TakeStandingOrders
// must have run before this.
void CUnitsTab::AddRecordItem(const CPlayer& player, i32 recordId) {
  CGameInterface* local = LocalInterface();
  CProductionItem info = MakeProductionItem(player, recordId);
  GetStandingOrderFlags(recordId, info.holdPosition, info.lights);
  const CWideString caption = GroupCaption(local != nullptr ? NewUnitGroupOf(*local, player, recordId) : -1);
  // The icons are worked out here because info is moved away in the next call.
  const i32 icon0 = IconOf(info.holdPosition, kHoldPositionIcon), icon1 = IconOf(info.lights, kLightsIcon);
  AddPurchaseItem(recordId, player.CanBuyUnit(recordId) ? 1 : 0, FindPendingQueue(player, recordId),
                  std::move(info), kTitleFormatKey, PriceFormat(), caption, icon0, icon1);
}

// Fills the page from nothing. The order matters: the standing orders are copied before items are
// added, since the items take their icons from that copy, and the layout follows once the list is
// complete.
void CUnitsTab::Rebuild() {
  CPlayer* player = ProductionPagePlayer();
  if (player == nullptr) return;
  // The scroll position is noted before the items are cleared.
  requestedFirstItem = firstVisibleItem;
  ClearItems();
  // itemRecords, canBuy, pendingCounts and itemInfos run parallel, indexed by item, so they must
  // be emptied and refilled together.
  itemRecords.clear();
  productionCopy.clear();
  canBuy.clear();
  pendingCounts.clear();
  itemInfos.clear();
  standingCopy.clear();
  TakeStandingOrders(*player);
  const CProductionLists lists = ProductionListsOf(*player);
  // The copy takes the whole production list, including entries that belong on the other tab,
  // because Update compares it with the whole list.
  for (i32 i = 0; i < lists.Size(); ++i) productionCopy.push_back(lists.Record(i));
  for (i32 i = 0; i < lists.Size(); ++i)
    if (UnitTabMaskOf(lists.Record(i), lists.Armed(i)) == tabMask) AddRecordItem(*player, lists.Record(i));
  LayoutVisibleItems();
  // The rebuild may have emptied or filled this page, so the bar checks its selection again.
  if (CTabBar* bar = GetTabBar()) bar->SelectNonEmptyTab();
}

bool CUnitsTab::TakeStandingOrders(const CPlayer& player) {
  const CStandingOrderSetArray& orders = player.GetStandingOrders();
  // Sizes are compared before elements at both levels, which keeps the indices in range. The first
  // difference ends the comparison, and the copy is then replaced whole.
  bool same = i32(standingCopy.size()) == orders.GetSize();
  for (i32 e = 0; same && e < orders.GetSize(); ++e) {
    const CStandingCopy& copy = standingCopy[size_t(e)];
    const CStandingOrderSet& set = orders[e];
    same = copy.typeKey == set.typeKey && i32(copy.pairs.size()) == set.orders.GetSize();
    for (i32 k = 0; same && k < set.orders.GetSize(); ++k)
      same = copy.pairs[size_t(k)].commandId == set.orders[k].commandId && copy.pairs[size_t(k)].value == set.orders[k].value;
  }
  if (same) return false;
  standingCopy.clear();
  for (i32 e = 0; e < orders.GetSize(); ++e) {
    CStandingCopy copy;
    copy.typeKey = orders[e].typeKey;
    for (i32 k = 0; k < orders[e].orders.GetSize(); ++k) copy.pairs.push_back(orders[e].orders[k]);
    standingCopy.push_back(std::move(copy));
  }
  return true;
}

void CUnitsTab::GetStandingOrderFlags(i32 recordId, i32& holdPosition, i32& lights) const {
  holdPosition = 0;
  lights = 0;
  const u32 key = TypeKeyOf(recordId);
  // The copy keeps the player's ascending keys.
  size_t low = 0, high = standingCopy.size();
  // Finds the first key not below the wanted one. With keys 3, 7, 9 and 7 wanted, high drops from
  // 3 to 1, then low rises to 1, where 7 stands.
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (standingCopy[middle].typeKey < key) low = middle + 1;
    else high = middle;
  }
  // low may stand one past the end when the keys are all smaller, so that is tested before the
  // element is read.
  if (low == standingCopy.size() || standingCopy[low].typeKey != key) return;
  // If a command occurs twice in the set, the later value counts.
  for (const CStandingOrder& pair : standingCopy[low].pairs) {
    if (pair.commandId == kCommandHoldPosition) holdPosition = i32(pair.value);
    else if (pair.commandId == kCommandLights) lights = i32(pair.value);
  }
}

void CUnitsTab::Update() {
  CPlayer* player = ProductionPagePlayer();
  if (player == nullptr) return;
  FollowTooltipOptions();
  const CProductionLists lists = ProductionListsOf(*player);
  bool listChanged = i32(productionCopy.size()) != lists.Size();
  // Entries are compared in order, so a mere rearrangement also rebuilds the page.
  for (i32 i = 0; !listChanged && i < lists.Size(); ++i) listChanged = productionCopy[size_t(i)] != lists.Record(i);
  if (listChanged) {
    Rebuild();
    // Rebuild has already read the player's current state, so nothing is left to refresh in this
    // tick.
    return;
  }
  // Asked once, ahead of the loop: the call replaces the copy, and asking again for the next item
  // would report no change.
  const bool standingChanged = TakeStandingOrders(*player);
  for (i32 i = 0; i < i32(itemRecords.size()); ++i) {
    const i32 record = itemRecords[size_t(i)];
    RefreshPurchaseItem(*player, i, player->CanBuyUnit(record) ? 1 : 0, FindPendingQueue(*player, record),
                        kTitleFormatKey);
    if (!standingChanged) continue;
    CProductionItem& info = itemInfos[size_t(i)];
    i32 holdPosition = 0, lights = 0;
    GetStandingOrderFlags(record, holdPosition, lights);
    // The icons depend only on zero or not zero, so a value going from 1 to 2 is passed over and
    // info keeps the 1.
    if ((holdPosition == 0) == (info.holdPosition == 0) && (lights == 0) == (info.lights == 0)) continue;
    info.holdPosition = holdPosition;
    info.lights = lights;
    SetItemIcons(i, IconOf(holdPosition, kHoldPositionIcon), IconOf(lights, kLightsIcon));
  }
}

// The first button that contains the pointer decides. If it stands past the last record the answer
// is -1, without trying further buttons.
i32 CUnitsTab::GetItemUnderMouse(i32& recordId, i32& item) {
  recordId = -1;
  item = -1;
  const i32 x = CInputSystem::GetCursorX(), y = CInputSystem::GetCursorY();
  for (size_t slot = 0; slot < slots.buttons.size(); ++slot) {
    CAnimButton* button = slots.buttons[slot].Get();
    if (button == nullptr || !button->rect.Contains(x, y)) continue;
    const i32 hit = firstVisibleItem + i32(slot);
    if (hit >= i32(itemRecords.size())) return -1;
    recordId = itemRecords[size_t(hit)];
    item = hit;
    return recordId;
  }
  return -1;
}

void CUnitsTab::SetItemGroupCaption(i32 recordId, i32 item, i32 group) {
  (void)recordId;
  SetItemCaption(item, GroupCaption(group));
}

i32 CUnitsTab::OnItemClick(i32 item, i32 doubleClick) {
  CGameInterface* local = LocalInterface();
  // InList is tested before canBuy is indexed. A double click buys nothing, and refused clicks are
  // answered with 1 just like a purchase.
  if (doubleClick != 0 || !InList(itemRecords, item) || canBuy[size_t(item)] == 0 || local == nullptr) return 1;
  // For whoever reads the log of a game played by hand.
  WriteTraceLog("Buy %s\n", RecordName(itemRecords[size_t(item)]));
  local->BuyUnit(itemRecords[size_t(item)], 1);
  return 1;
}

// Answers 0 when nothing is pending for the item; CProductionTab::Proc then treats the right click
// as a wish to change tabs.
i32 CUnitsTab::OnItemRightClick(i32 item) {
  CGameInterface* local = LocalInterface();
  if (!InList(itemRecords, item) || pendingCounts[size_t(item)] < 1 || local == nullptr) return 0;
  WriteTraceLog("Cancel %s\n", RecordName(itemRecords[size_t(item)]));
  // The same call as for buying, with 0 in place of 1 to take a purchase back.
  local->BuyUnit(itemRecords[size_t(item)], 0);
  return 1;
}

const u32* CUnitsTab::GetItemMeshes(i32 item, CPortraitMeshes& meshes) {
  return InList(itemRecords, item) ? GetRecordMeshes(itemRecords[size_t(item)], meshes, 0) : nullptr;
}
