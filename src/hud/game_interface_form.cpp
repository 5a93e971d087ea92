// The interface's saved record: one form over its fields in stream order. A loaded record
// is checked where it names something (the world index, the groups and their worlds, the
// bindings' groups); what cannot be shown fails the stream.
#include "hud/game_interface.h"

#include "core/transfer.h"
#include "gamedata/parameter_streams.h"
#include "hud/tabs/strikes_tab.h"
#include "hud/tabs/tab_bar.h"
#include "players/player.h"

namespace {

constexpr u32 kMaxToolbarUnits = 4096;

void TransferSelection(CTransfer& t, CObjectRefArray*& selection) {
  if (t.IsReading())
    LoadSelection(selection, t.Stream());
  else
    SaveSelection(selection, t.Stream());
}

template <class Array>
void TransferArray(CTransfer& t, Array& array) {
  t.Nested(array);
}

// The strike page's entries while a tab bar shows them; else the list, which Save empties first.
void TransferStoredItems(CTransfer& t) {
  CTabBar* bar = t.IsReading() ? nullptr : GetTabBar();
  auto* page = bar != nullptr ? dynamic_cast<CStrikesTab*>(bar->GetStrikePage()) : nullptr;
  if (page != nullptr) {
    t.Nested(page->GetBuildingEntries());
    return;
  }
  t.Nested(StoredItemList());
}

// The groups of a damaged record: more than ten, or a world outside -1..3.
bool GroupsValid(const CUnitGroupList& groups) {
  if (groups.GetSize() > kInterfaceGroups) return false;
  for (const CUnitGroup& group : groups)
    if (group.world < -1 || group.world >= kInterfaceWorlds) return false;
  return true;
}

// Bindings to a group outside 0..9 bind nothing a unit could join: they are dropped.
void DropBadBindings(CNewUnitGroups& newUnitGroups) {
  for (CWorldBinding& entry : newUnitGroups)
    for (i32 i = entry.bindings.GetSize() - 1; i >= 0; --i)
      if (entry.bindings[i].group < 0 || entry.bindings[i].group >= kInterfaceGroups)
        entry.bindings.RemoveAt(i);
}

void TransferGameInterface(CTransfer& t, CGameInterface& g) {
  t.Ref(g.player, kClassPlayer);
  t.U32(g.playerNumber);
  for (CObjectRefArray*& selection : g.selections) TransferSelection(t, selection);
  t.U32(g.currentWorldIndex);
  for (auto& world : g.rememberedBuilders)
    for (CObjectRef<>& builder : world) t.Ref(builder, kClassGeneric);
  t.U32(g.firstTickPending);
  TransferArray(t, g.groups);
  t.U32(g.lastRecalledGroup);
  t.Nested(g.placementCursor);
  t.Nested(g.cursorKinds);
  t.U32(g.clickFeedbackTime).U32(g.clickFeedbackKind);
  t.U8(g.interactionState).U8(g.frameSelectMode);
  t.U32(g.commandCursor).U32(g.placementEvaluation);
  t.U8(g.placementKind);
  t.U32(g.pendingCommand).U32(g.pendingParameter);
  TransferRecordId(t, g.pendingRecord);
  t.Ref(g.commandObject, kClassGeneric);
  t.U8(g.formationSetting);
  t.U32(g.frameStartCell[0]).U32(g.frameStartCell[1]);
  t.Position(g.frameCornerA).Position(g.frameCornerB);
  t.U32(g.frameViewAngle).U32(g.rightClickArmed);
  t.Nested(g.commands);
  TransferArray(t, g.viewMarks);
  t.U32s(g.nextUnitIndex);
  t.U32(g.panelRefreshCountdown).U32(g.allianceOfferDelay).U32(g.commandTextCountdown);
  t.U32(g.panelsDirty);
  t.U8(g.recordingState);
  t.Position(g.lastEventJumpCell);
  t.U32(g.lastEventJumpIndex);
  for (CConsoleLineList& lines : g.consoleLines) TransferArray(t, lines);
  t.U32(g.consoleLinesVisible);
  for (auto& world : g.toolbarTexts)
    for (CWideString& text : world) t.WideString(text, kMaxToolbarUnits);
  for (auto& world : g.toolbarTooltips)
    for (CWideString& text : world) t.WideString(text, kMaxToolbarUnits);
  t.Nested(g.musicPlayer);
  for (CObjectRef<>& reference : g.commandPanelObjects) t.Ref(reference, kClassGeneric);
  t.Ref(g.tooltipObject, kClassGeneric);
  TransferStoredItems(t);
  TransferArray(t, g.newUnitGroups);
  t.U32(g.ownerChangePending).U32(g.ownerChangeWorlds).U32(g.missionEndShown).U32(g.advancedMode);
  for (auto& world : g.tabValues) t.U32s(world);
  t.U32(g.currentTab).U32(g.sharedLevelFlags);
  t.Ref(g.cursorObject, kClassGeneric);
  t.U32(g.cursorTooltipMode);
}

}  // namespace

bool CGameInterface::Load(CStream& stream) {
  u32 savedFlags = 0;
  stream.ReadU32(savedFlags);
  if (!stream.IsGood()) return false;
  flags = savedFlags;
  ReadForm(stream, *this, TransferGameInterface);
  if (!stream.IsGood()) return true;
  if (currentWorldIndex < 0 || currentWorldIndex >= kInterfaceWorlds || !GroupsValid(groups)) {
    currentWorldIndex = 0;
    stream.SetState(kStreamFailed);
    return true;
  }
  DropBadBindings(newUnitGroups);
  placementCursor.AttachLoadedPlayer(player);
  return true;
}

bool CGameInterface::Save(CStream& stream) {
  // The tab bar's scroll positions and tab go into the interface's tab memory first.
  if (CTabBar* bar = GetTabBar(); bar != nullptr && LocalInterface() == this) bar->SaveTabState();
  // Emptied before anything is written: a unit the list shares with a selection written
  // earlier would otherwise carry the item's count, which no saved holder takes back.
  StoredItemList().RemoveAll();
  stream.WriteU32(flags);
  WriteForm(stream, *this, TransferGameInterface);
  return true;
}
