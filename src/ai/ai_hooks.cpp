// What the player code tells the computer player: units and buildings gained and lost, an
// ordered building placed, the player eliminated. The hooks keep the pools, the units on
// order, the started constructions, the construction tags, the rebuild list, the footprint
// maps and home in step with what the player owns, and pass three events to the mission
// script (which the player code passes too, so the script hears them twice).
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "ai/ai_production_list.h"
#include "buildings/building.h"
#include "core/object_list.h"
#include "core/strings.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/session_state.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"

namespace {

constexpr u32 kAIReRegisterBit = 0x1;
constexpr u32 kAIClearControlBit = 1u << 15;
constexpr u32 kAIRebuildBit = 1u << 17;
constexpr i32 kLoneSoldierCategory = 13;
constexpr i32 kDeliveredUnitCategory = 23;
constexpr i32 kRoleCodeValue = 87;
constexpr i32 kAdvancedSlot = 4;
constexpr i32 kSiteSlot = 14;
constexpr i32 kGroupModes = 4;

CMissionScriptHost* MissionHost(const CPlayer* player) {
  return player && player->world ? player->world->missionHost : nullptr;
}

// The key-building slot of a building by its kind and its record's role code; -1 for none.
i32 SlotOfBuilding(const CBuilding& building) {
  const CRecordEntry* record = GetRecordEntry(building.recordId);
  const i32 role = record ? i32(record->GetValue(kRoleCodeValue)) : 0;
  switch (building.kind) {
    case kBuildingOrdinary:
      if (role >= 1 && role <= 4) return role - 1;
      if (role >= 10 && role <= 14) return role - 1;
      return -1;
    case kBuildingSupplyDepot:
      return role == 8 ? 7 : -1;
    case kBuildingMoneySource:
      return kSiteSlot;
    case kBuildingMoneyStore:
      return role == 4 ? 3 : -1;
    case kBuildingStrike:
      switch (role) {
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case 9: return 8;
        default: return -1;
      }
    default:
      return -1;
  }
}

bool IsTagTaken(CPlayer& player, u32 tag) {
  CObjectList& buildings = *player.GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* building = dynamic_cast<CBuilding*>((*buildings)[i].Get());
    if (building && building->constructionTag == tag) return true;
  }
  return false;
}

// The first started construction at the cell (and of the record, unless it is -2).
i32 FindStarted(const CAIBuildSiteArray& started, i32 x, i32 y, i32 recordId = -2) {
  for (i32 i = 0; i < started.GetSize(); ++i)
    if (started[i].cell.x == x && started[i].cell.y == y &&
        (recordId == -2 || started[i].recordId == recordId))
      return i;
  return -1;
}

}  // namespace

void CAIPlayer::RefreshFootprintMaps() {
  if (reservedCellsCurrent) return;
  RebuildPlannedFootprints();
  reservedCells.ClearAll();
  ReserveAroundOwnBuildings();
  reservedCellsCurrent = 1;
}

void CAIPlayer::AddUnit(CGeneric* unit, i32 keep) {
  if (!unit || (featureWord2 & kAIReRegisterBit)) return;
  if (!IsComputerPlayer()) {
    if (keep) Pool(-1).Add(CObjectRef<>(unit));
    return;
  }
  const i32 category = GetTypeCategory(unit->recordId);
  if (category == kDeliveredUnitCategory) deliveryX = deliveryY = -1;
  if (category == kLoneSoldierCategory && IsOfClass(unit->GetClassId(), kClassHumanSquad) &&
      unit->GetCrewCount() == 1)
    loneSoldier.Reset(unit->GetCrewMember(0));
  if (featureWord2 & kAIClearControlBit) unit->SetScriptControlFlag(0);
  PoolOfRecord(unit->recordId).Add(CObjectRef<>(unit));
  for (i32 i = 0; i < orderedRecords.GetSize(); ++i) {
    if (orderedRecords[i] == unit->recordId) {
      orderedRecords.RemoveAt(i);
      break;
    }
  }
}

void CAIPlayer::AddBuilding(CGeneric* building, i32 received) {
  if (!building) return;
  if (!(featureWord & kAIFirstUpdateBit))
    if (CMissionScriptHost* host = MissionHost(player)) host->OnBuildingAdded(building);
  if (!IsComputerPlayer()) {
    RegisterBuilding(building->GetCellX(), building->GetCellY(), building);
    return;
  }
  RefreshFootprintMaps();
  if (!received) RegisterBuilding(building->GetCellX(), building->GetCellY(), building);
  CMapPos home = homePosition;
  GetBasePosition(home);
}

void CAIPlayer::RegisterBuilding(i32 x, i32 y, CGeneric* object) {
  if (object->recordId == GetSlotRecord(kAdvancedSlot)) advancedProduction = 1;
  auto* building = dynamic_cast<CBuilding*>(object);
  if (!building || !player) return;
  if (IsComputerPlayer()) {
    const i32 started = FindStarted(startedConstructions, x, y);
    if (started >= 0) {
      building->constructionTag = startedConstructions[started].value;
      startedConstructions.RemoveAt(started);
      return;
    }
  }
  const i32 slot = SlotOfBuilding(*building);
  if (building->constructionTag != 0 || slot < 0) return;
  for (u32 n = 0; n <= 0xFFFF; ++n) {
    const u32 tag = (u32(slot) << 16) + n;
    if (!IsTagTaken(*player, tag)) {
      building->constructionTag = tag;
      return;
    }
  }
}

void CAIPlayer::PlaceBuilding(i32 x, i32 y, i32 recordId) {
  if (!IsComputerPlayer()) return;
  const i32 exact = FindStarted(startedConstructions, x, y, recordId);
  if (exact >= 0) {
    startedConstructions.RemoveAt(exact);
    return;
  }
  startedConstructions.RemoveAt(FindStarted(startedConstructions, x, y));
  RefreshFootprintMaps();
}

void CAIPlayer::RemoveBuilding(CGeneric* building, i32 code) {
  if (!building) return;
  if (CMissionScriptHost* host = MissionHost(player)) host->OnBuildingRemoved(building, code);
  if (!IsComputerPlayer()) return;
  const i32 x = building->GetCellX(), y = building->GetCellY();
  RefreshFootprintMaps();
  startedConstructions.RemoveAt(FindStarted(startedConstructions, x, y));
  CMapPos home = homePosition;
  GetBasePosition(home);
  if (!(featureWord & kAIEnabledBit) || !(featureWord2 & kAIRebuildBit)) return;
  const i32 slot = GetSlotOfRecord(building->recordId);
  if (ProductionStateOfBuilding(player, GetSlotRecord(slot)) != 1) return;
  CAIQuad entry;
  entry.words[0] = u32(slot);
  entry.words[1] = u32(x);
  entry.words[2] = u32(y);
  entry.words[3] = u32(building->angles.values[0] >> 6);
  quadList.Add(entry);
}

void CAIPlayer::RemoveUnit(CGeneric* unit, i32 code) {
  if (!unit) return;
  if (CMissionScriptHost* host = MissionHost(player)) host->OnUnitRemoved(unit, code);
  if (!IsComputerPlayer()) {
    ForgetUnit(unit);
    return;
  }
  for (i32 mode = 0; mode < kGroupModes; ++mode) {
    CAIGroupList& list = groupLists[mode];
    for (i32 i = 0; i < list.GetSize(); ++i) {
      auto* group = dynamic_cast<CAIGroup*>(list[i].Get());
      if (group && group->RemoveMember(unit)) return;
    }
  }
  for (i32 category = 0; category < kAIPoolCount - 1; ++category) {
    CAIUnitPool& pool = Pool(category);
    for (i32 i = 0; i < pool.GetSize(); ++i) {
      if (pool[i].Get() == unit) {
        pool.RemoveAt(i);
        return;
      }
    }
  }
}

void CAIPlayer::ForgetUnit(CGeneric* unit) {
  CAIUnitPool& pool = Pool(-1);
  for (i32 i = 0; i < pool.GetSize(); ++i) {
    if (pool[i].Get() != unit) continue;
    const i32 last = pool.GetSize() - 1;
    if (i != last) pool[i] = pool[last];
    pool.SetSize(last);
    return;
  }
}

void CAIPlayer::AnnounceElimination() {
  if (!player || !(featureWord & kAIInGameBit)) return;
  featureWord &= ~kAIInGameBit;
  const CGlobalPlayer* slot = GetSlot();
  if (!slot || missionResultShown) return;
  // A slot without a name of its own (every computer player of a setup, a script's or a
  // campaign's slot) is shown by its race's stand-in, as the interface shows it everywhere else.
  CWideString name;
  slot->CopyName(name);
  GetPlayerDisplayName(name, slot->race);
  CWideString text;
  TranslateWithArgs(text, "translateEliminatedMessage", name.Text(), nullptr);
  // The game's own box, which nothing waits for: a system box would hold the frame (and the
  // end of the game that eliminated the player) until someone closed it.
  playerInterfaces->ShowMessageBox(text);
}
