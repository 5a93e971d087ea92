// The strike page: its entries made from the player's strike buildings and production list,
// the callable strikes after them, the upkeep that follows charges, money, requirements and
// strike counts, and the clicks that fire or begin targeting.
#include "hud/tabs/strikes_tab.h"

#include "buildings/building.h"
#include "core/object_list.h"
#include "core/trace_log.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/tabs/tab_layout.h"
#include "hud/tabs/production_items.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"
#include "players/global_player.h"
#include "players/player.h"
#include "ui/anim_button.h"
#include "ui/skin_set.h"

namespace {

CKeptTranslation& CountFormat() {
  static CKeptTranslation text("translateArtileryAttackCountFormat");
  return text;
}
CKeptTranslation& CostFormat() {
  static CKeptTranslation text("translateArtileryAttackCostFormat");
  return text;
}
CPlayer* PagePlayer() {
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->player : nullptr;
}

CWideString FormatNumber(CKeptTranslation& format, i32 value) {
  CWideString out;
  out.Format(format.Get().Text(), value);
  return out;
}

// Answers 0 for a missing record and for one with too few fields, so callers cannot tell either
// from a stored 0.
u32 RecordWordOf(u32 recordId, i32 index) {
  const CRecordEntry* entry = GetRecordEntry(i32(recordId));
  return entry != nullptr && entry->GetFieldCount() > index ? entry->GetValue(index) : 0;
}

bool IsStrikeRecord(u32 recordId) { return RecordWordOf(recordId, kValueBuildingKind) == kBuildingStrike; }

}  // namespace

// Rebuild and Update both take their buildings from here, so they agree on what belongs on the
// page. If their filters differed, Update could keep finding a building without an entry and
// rebuild at every call.
std::vector<CBuilding*> StrikeBuildingsOf(CPlayer& player) {
  std::vector<CBuilding*> found;
  const CRecordGroupTable& groups = GetRecordGroups();
  CObjectList& list = *player.GetBuildings();
  for (i32 i = -1; NextLive(list, i);) {
    CBuilding* building = AsBuilding(static_cast<CGeneric*>((*list)[i].Get()));
    if (building == nullptr || building->kind != kBuildingStrike || building->recordId < 0) continue;
    // The group is the upper half of the record id, so 0x00030005 belongs to group 3. Negative ids
    // were skipped above, which keeps the index from going below 0, and the size check bounds it
    // from above. Buildings of another race's group are left out.
    const i32 group = building->recordId >> 16;
    if (group < groups.GetSize() && groups[group].race == u32(player.GetRace())) found.push_back(building);
  }
  return found;
}

i32 CStrikesTab::UsesExtendedTooltips() { return ShowBuildBuildingTooltipsEx; }

// Answers -1 when the skin table is too short to hold the page's bar skin.
i32 CStrikesTab::GetBarSkin() { return GetSkinCount() > kStrikesBarSkin ? kStrikesBarSkin : -1; }

i32 CStrikesTab::GetItemButtonSkin() { return kUnitsItemButtonSkin; }

// The gap is computed once from itemArea and then kept; a negative value marks it as not computed.
i32 CStrikesTab::GetGridMarginX() {
  if (gridGapX < 0) gridGapX = ThreeColumnMargin(itemArea);
  return gridGapX;
}

i32 CStrikesTab::GetGridMarginY() {
  if (gridGapY < 0) gridGapY = TwoRowMargin(itemArea);
  return gridGapY;
}

// The building must be ready, the money must cover its action cost (equal is enough), the player
// must own the type and allMet must be set. The caller passes allMet because it has just tested
// the requirements. An entry without a building is never available.
i32 CStrikesTab::IsAvailable(const CPlayer& player, const CStrikeBuildingEntry& entry, i32 allMet) const {
  CBuilding* building = entry.Building();
  if (building == nullptr || !building->IsStateReady()) return 0;
  if (player.GetMoney() < building->GetActionCost()) return 0;
  return player.HasBuildingOfType(i32(entry.recordId)) && allMet ? 1 : 0;
}

// Takes a snapshot that Update later compares with the player. A null building makes an entry for
// a type only offered, which shows as charging from 0 with the limit taken from the record.
CStrikeBuildingEntry CStrikesTab::MakeEntry(const CPlayer& player, u32 recordId, CBuilding* building) const {
  CStrikeBuildingEntry entry;
  entry.recordId = recordId;
  entry.iconRecordId = RecordWordOf(recordId, kValueStrikeIconRecord);
  entry.building.Reset(building);
  entry.typeOnly = building == nullptr ? 1 : 0;
  i32 allMet = 1;
  for (i32 i = 0; i < kStrikeRequirements; ++i) {
    // The -1 for no requirement is stored as 0xFFFFFFFF, the value that the text and the upkeep
    // skip. A player who requires no buildings gets it in both positions, so requirementCount
    // stays 0 and allMet stays 1.
    const i32 required = player.requiresBuildings ? GetRequiredBuildingRecord(i32(recordId), i) : -1;
    entry.requirements[i] = u32(required);
    if (required == -1) continue;
    ++entry.requirementCount;
    entry.requirementMet[i] = player.HasBuildingOfType(required) ? 1 : 0;
    allMet = allMet && entry.requirementMet[i];
  }
  if (building != nullptr) {
    entry.state = i32(building->GetState());
    entry.charge = building->GetTimer();
    entry.chargeLimit = building->GetChargeTicks();
  } else {
    entry.state = kStrikeCharging;
    entry.charge = 0;
    entry.chargeLimit = i32(RecordWordOf(recordId, kValueChargeTime));
  }
  // Availability comes last because IsAvailable reads the building and the record id out of the
  // entry.
  entry.available = IsAvailable(player, entry, allMet);
  return entry;
}

// The text is the translated title, then the requirement lines, then the cost. A record without a
// name leaves the bare key prefix to be translated.
CWideString CStrikesTab::BuildBuildingEntryText(i32 e) const {
  const CStrikeBuildingEntry& entry = entries[e];
  const CRecordEntry* record = GetRecordEntry(i32(entry.recordId));
  CNarrowString key("translateBuildingControl");
  if (record != nullptr && record->GetName() != nullptr) key += record->GetName();
  CWideString text = Translate(key.Text());
  if (entry.typeOnly || entry.requirementCount > 0) {
    // The fullest case is an offered type with two requirements: its own line and two more fill
    // the three places.
    CRequirementLine lines[1 + kStrikeRequirements];
    i32 n = 0;
    // A type only offered lists itself first: the player owns none of it.
    if (entry.Building() == nullptr) lines[n++] = CRequirementLine{i32(entry.recordId), 0};
    for (i32 i = 0; i < kStrikeRequirements; ++i)
      if (entry.requirements[i] != 0xFFFFFFFF) lines[n++] = CRequirementLine{i32(entry.requirements[i]), entry.requirementMet[i]};
    AppendTextLine(text, FormatRequirementLines(lines, n));
  }
  CBuilding* building = entry.Building();
  // A standing building states its own action cost, and without one the record's price is used. A
  // cost of 0 adds no line.
  const i32 cost = building != nullptr ? building->GetActionCost() : i32(RecordWordOf(entry.recordId, kValueActionPrice));
  if (cost > 0) AppendTextLine(text, FormatNumber(CostFormat(), cost));
  return text;
}

// The flag is stored for items outside the window as well; a button is enabled or disabled only
// when a slot shows the item.
void CStrikesTab::SetItemActive(i32 item, i32 active) {
  if (InList(items.activeFlags, item)) items.activeFlags[size_t(item)] = active;
  const i32 slot = VisibleSlot(item, slots.buttons.size());
  if (slot >= 0 && slots.buttons[size_t(slot)]) slots.buttons[size_t(slot)]->Enable(active);
}

// Does nothing unless a real building is charging towards a positive limit, so callers may pass an
// entry in any state.
void CStrikesTab::StartChargeBar(i32 item, const CStrikeBuildingEntry& entry) {
  if (entry.typeOnly || entry.state != kStrikeCharging || entry.chargeLimit <= 0 || !InList(items.barFlags, item))
    return;
  // The lists are filled before the widget is made, so an item scrolled out of view still has its
  // bar's maximum and position stored.
  items.barFlags[size_t(item)] = 1;
  if (InList(items.barMaxima, item)) items.barMaxima[size_t(item)] = entry.chargeLimit;
  if (InList(items.barPositions, item)) items.barPositions[size_t(item)] = entry.charge;
  const i32 slot = VisibleSlot(item, slots.bars.size());
  if (slot >= 0) CreateItemBar(slot, entry.chargeLimit, entry.charge, {});
}

// Clears the stored bar values too, not just the visible widget, so the lists no longer describe a
// bar for this item.
void CStrikesTab::StopChargeBar(i32 item) {
  if (!InList(items.barFlags, item)) return;
  items.barFlags[size_t(item)] = 0;
  if (InList(items.barMaxima, item)) items.barMaxima[size_t(item)] = 0;
  if (InList(items.barPositions, item)) items.barPositions[size_t(item)] = 0;
  const i32 slot = VisibleSlot(item, slots.bars.size());
  if (slot >= 0) RemoveItemBar(slot);
}

// Makes entries and items anew in a fixed order: the buildings' entries by record id first, then
// the strikes. Item e is therefore entry e, and strike k is item entries.GetSize() + k; the
// upkeep, the clicks and the meshes rely on this.
void CStrikesTab::Rebuild() {
  CPlayer* player = PagePlayer();
  if (player == nullptr) return;
  // The scroll position is saved before the items go, and LayoutVisibleItems at the end returns to
  // it as far as the new list allows.
  requestedFirstItem = firstVisibleItem;
  ClearItems();
  entries.RemoveAll();
  for (CBuilding* building : StrikeBuildingsOf(*player)) {
    const i32 at = entries.Find(u32(building->recordId));
    if (at < 0) {
      entries.InsertSorted(MakeEntry(*player, u32(building->recordId), building));
      continue;
    }
    // Of several buildings of one record, one that can fire stands for the type.
    CStrikeBuildingEntry& entry = entries[at];
    CBuilding* held = entry.Building();
    // Entries made so far all came from buildings, so held is not null here; offered types without
    // one are added only after this loop. The state and charge values are replaced together with
    // the building, so that they describe the one now held.
    if ((building->crewFlags & kCrewCanDrive) && !(held->crewFlags & kCrewCanDrive)) {
      entry.building.Reset(building);
      entry.state = i32(building->GetState());
      entry.charge = building->GetTimer();
      entry.chargeLimit = building->GetChargeTicks();
    }
  }
  const CPlayerTechnology* technology = player->globalPlayer ? player->globalPlayer->technology : nullptr;
  if (technology != nullptr)
    for (i32 i = 0; i < technology->productionBuildings.GetSize(); ++i) {
      const u32 record = technology->productionBuildings[i];
      // The Find test drops types that already have a building as well as repeated records in the
      // production list.
      if (IsStrikeRecord(record) && entries.Find(record) < 0) entries.InsertSorted(MakeEntry(*player, record, nullptr));
    }
  // Items are added only once the entries are complete, because each sorted insertion shifts the
  // entries behind it and would break the match between entry and item index.
  for (i32 e = 0; e < entries.GetSize(); ++e) {
    const i32 item = AddItem(BuildBuildingEntryText(e), CWideString(), CWideString(), CWideString(), CWideString(), 1,
                             -1, -1, -1, -1);
    SetItemActive(item, entries[e].available);
    StartChargeBar(item, entries[e]);
  }
  strikes.clear();
  for (i32 k = 0; k < player->strikeSupplies.GetSize(); ++k) {
    const CStrikeSupply& supply = player->strikeSupplies[k];
    // These copies are what UpdateStrikes compares with the player's supplies, ids for the list's
    // shape and counts for the texts.
    strikes.push_back(CStrikeItem{supply.id, supply.charges, supply.projectileRecord, supply.caption});
  }
  for (const CStrikeItem& strike : strikes) {
    const i32 item = AddItem(strike.name, CWideString(), CWideString(), FormatNumber(CountFormat(), strike.count),
                             CWideString(), 1, -1, -1, -1, -1);
    SetItemActive(item, strike.count > 0 ? 1 : 0);
  }
  // The window is placed after the last AddItem, since its clamping depends on the full item
  // count.
  LayoutVisibleItems();
  if (CTabBar* bar = GetTabBar()) bar->SelectNonEmptyTab();
}

// Needs an entry with a building; Update skips the others before calling. While the state stays
// the same only the bar position can move, and an unchanged charge touches nothing.
void CStrikesTab::FollowCharge(i32 item, CStrikeBuildingEntry& entry) {
  CBuilding* building = entry.Building();
  const i32 state = i32(building->GetState());
  if (state == entry.state) {
    if (state != kStrikeCharging || entry.chargeLimit <= 0) return;
    const i32 charge = building->GetTimer();
    if (charge == entry.charge) return;
    entry.charge = charge;
    SetItemBarPosition(item, charge);
    return;
  }
  // The old bar is judged by the old state and limit, so this must come before they are
  // overwritten. When charging ends, the bar goes here and StartChargeBar adds none; when charging
  // begins, this is skipped and StartChargeBar makes it.
  if (entry.state == kStrikeCharging && entry.chargeLimit > 0) StopChargeBar(item);
  entry.state = state;
  entry.charge = building->GetTimer();
  entry.chargeLimit = building->GetChargeTicks();
  StartChargeBar(item, entry);
}

// First settles whether the set of entries still fits the player's buildings, and rebuilds when it
// does not. Otherwise it updates requirements, availability and charge in place, then the strikes.
// Each path that calls Rebuild returns at once, because the entries it was working on have been
// replaced.
void CStrikesTab::Update() {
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
  // The buildings are found again at every update, so a destroyed one is never held.
  for (CStrikeBuildingEntry& entry : entries) entry.building.Release();
  for (CBuilding* building : StrikeBuildingsOf(*player)) {
    const i32 at = entries.Find(u32(building->recordId));
    // A new type needs an item of its own, and an offered type that now has a building needs its
    // text and bar made differently, so both lead to a rebuild.
    if (at < 0 || entries[at].typeOnly) {
      Rebuild();
      return;
    }
    CStrikeBuildingEntry& entry = entries[at];
    CBuilding* held = entry.Building();
    // The first building found fills the released reference, and a later one replaces it only if
    // it has the kCrewCanDrive flag and the held one lacks it.
    if (held == nullptr || ((building->crewFlags & kCrewCanDrive) && !(held->crewFlags & kCrewCanDrive)))
      entry.building.Reset(building);
  }
  // An entry still empty after the pass has lost the last building of its type. The rebuild drops
  // it or turns it into an offered type; without it, FollowCharge would have no building to read.
  for (const CStrikeBuildingEntry& entry : entries)
    if (!entry.typeOnly && !entry.building) {
      Rebuild();
      return;
    }
  for (i32 e = 0; e < entries.GetSize(); ++e) {
    CStrikeBuildingEntry& entry = entries[e];
    i32 allMet = 1;
    bool changed = false;
    for (i32 i = 0; i < kStrikeRequirements; ++i) {
      if (entry.requirements[i] == 0xFFFFFFFF) continue;
      const i32 has = player->HasBuildingOfType(i32(entry.requirements[i])) ? 1 : 0;
      if (has != entry.requirementMet[i]) {
        entry.requirementMet[i] = has;
        changed = true;
      }
      allMet = allMet && has;
    }
    // The text holds the met and unmet requirement lines, so it is made again only when one of the
    // flags flipped.
    if (changed) SetItemTexts(e, BuildBuildingEntryText(e), CWideString());
    // Offered types end here: they were made unavailable and have no charge to follow, but their
    // requirement lines above are kept current.
    if (!entry.building) continue;
    // Tested at every update because money and readiness can change without any requirement
    // changing.
    const i32 available = IsAvailable(*player, entry, allMet);
    if (available != entry.available) {
      entry.available = available;
      SetItemActive(e, available);
    }
    FollowCharge(e, entry);
  }
  UpdateStrikes(*player);
}

// A different number, order or id of supplies changes which item stands for which strike, so the
// page is rebuilt. With the same ids in the same order, only the changed counts are written to
// their items.
void CStrikesTab::UpdateStrikes(const CPlayer& player) {
  const CStrikeSupplyArray& supplies = player.strikeSupplies;
  bool same = i32(strikes.size()) == supplies.GetSize();
  for (i32 k = 0; same && k < supplies.GetSize(); ++k) same = strikes[size_t(k)].strikeId == supplies[k].id;
  if (!same) {
    Rebuild();
    return;
  }
  // Strikes follow the entries: with 3 entries, supply 1 is item 4.
  const i32 first = entries.GetSize();
  for (i32 k = 0; k < supplies.GetSize(); ++k) {
    CStrikeItem& strike = strikes[size_t(k)];
    if (strike.count == supplies[k].charges) continue;
    strike.count = supplies[k].charges;
    SetItemRightText(first + k, FormatNumber(CountFormat(), strike.count));
    SetItemActive(first + k, strike.count > 0 ? 1 : 0);
  }
}

// Answers 1 on every path, also when nothing is started. The second click of a double click is
// ignored. An entry is judged by the availability stored at the last update, a strike by its
// stored count.
i32 CStrikesTab::OnItemClick(i32 item, i32 doubleClick) {
  CGameInterface* local = LocalInterface();
  if (doubleClick != 0 || local == nullptr || item < 0) return 1;
  const i32 first = entries.GetSize();
  if (item < first) {
    if (!entries[item].available) return 1;
    // For whoever reads the log of a game played by hand.
    WriteTraceLog("Use strike building %d\n", i32(entries[item].recordId));
    local->StartBuildingAction(i32(entries[item].recordId));
    return 1;
  }
  const i32 k = item - first;
  if (k >= i32(strikes.size()) || strikes[size_t(k)].count == 0) return 1;
  WriteTraceLog("Call strike %d\n", strikes[size_t(k)].strikeId);
  local->BeginStrike(strikes[size_t(k)].strikeId);
  return 1;
}

// A -1 means no icon, either because the item is out of range or because the record names none;
// the unsigned 0xFFFFFFFF of an entry turns into -1 in the cast.
const u32* CStrikesTab::GetItemMeshes(i32 item, CPortraitMeshes& meshes) {
  i32 icon = -1;
  if (item >= 0 && item < entries.GetSize()) icon = i32(entries[item].iconRecordId);
  else if (item >= entries.GetSize() && item - entries.GetSize() < i32(strikes.size()))
    icon = strikes[size_t(item - entries.GetSize())].iconRecordId;
  if (icon == -1) return nullptr;
  CPortraitMeshes found;
  const u32* data = GetRecordMeshes(icon, found, 0);
  // A missing icon mesh leaves the item's handles as they were.
  if (found.slots[0]) {
    meshes.slots[0] = found.slots[0];
    meshes.Clear(1);
  }
  return data;
}
