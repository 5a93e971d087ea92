// CGameInterface: construction and destruction, the player and worlds it shows, and the
// shell's view of the local interface.
#include "hud/game_interface.h"
#include "hud/tabs/tab_bar.h"

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "hud/minimap.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/player_info.h"
#include "hud/game_interface_view_mouse.h"
#include "ui/dialog.h"
#include "ui/popup_menu.h"
#include "objects/generic.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"

namespace {

// Ties each CGameInterface to the player and worlds it shows and unties it again when they go.
// CreateGameInterface builds one, attaches a player's part of a world and initializes it;
// OnWorldCreated and OnWorldRemoved later attach a part or clear what belonged to a world. Live
// interfaces form a list from newest to oldest, headed by liveInterfaces, which lets ForgetPlayer
// reach each of them when a player is destroyed. The local interface is read through a registered
// slot, so a change of the slot's content shows at once.
CGameInterface* liveInterfaces = nullptr;
CGameInterface* const* localInterfaceSlot = nullptr;

// The built-in level flag word's bits 21 and 22, which every world takes over.
constexpr u32 kBuiltInLevelFlags = 0;
constexpr u32 kSharedLevelFlagBits = 0x600000;

// A window kind that stays open across a change of the attached player.
bool KeepsDialogOpen(i32 kind) { return kind == 7 || kind == 8 || kind == 11 || kind == 13; }

i32 WorldIndexOf(const CLevel* level) {
  if (!level) return -1;
  for (i32 i = 0; i < kWorldCount; ++i)
    if (worlds[i] == level) return i;
  return -1;
}

// The frame loop's 50 ms interface timer; it counts from 0 once the interface windows run it.

bool OwnerLivesIn(CObjectBase* object, const CLevel* level) {
  CGeneric* generic = AsGenericOrNull(object);
  if (!generic) return false;
  const CPlayer* owner = dynamic_cast<const CPlayer*>(generic->GetPlayer());
  // Goes by the world of the owning player, not by where the object stands.
  return owner && owner->world == level;
}

void DropOwnedIn(CObjectRefArray& list, const CLevel* level) {
  // Walks backwards because RemoveAt moves the later entries down; going forwards would skip the
  // one after each removal.
  for (i32 i = list.GetSize() - 1; i >= 0; --i) {
    CObjectBase* object = list[i].Get();
    if (!OwnerLivesIn(object, level)) continue;
    // Without this the unit would keep the number of a group that no longer lists it.
    if (COwnedObject* owned = AsOwnedObject(AsGenericOrNull(object))) owned->groupNumber = kNoGroup;
    list.RemoveAt(i);
  }
}

}  // namespace

CStrikeBuildingArray& StoredItemList() {
  static CStrikeBuildingArray list;
  return list;
}

CGameInterface::CGameInterface() {
  // Starts the feedback 10000 in the past, so a new interface reads as having an old click, not
  // one made just now.
  clickFeedbackTime = ClickFeedbackClock() - 10000;
  cursorTooltipMode = u32(CursorTooltipModeDefault);
  advancedMode = u32(AdvancedModeDefault);
  sharedLevelFlags = kBuiltInLevelFlags & kSharedLevelFlagBits;
  // New interfaces go in at the head; DestroyBornAfter relies on this order.
  nextLive_ = liveInterfaces;
  if (liveInterfaces) liveInterfaces->previousLive_ = this;
  liveInterfaces = this;
  placementCursor.SetHost(&placementHost);
}

CGameInterface::~CGameInterface() {
  if (gameMenu) gameMenu->Release();
  gameMenu = nullptr;
  if (cursorTooltip && cursorTooltip->IsOpen()) cursorTooltip->Close();
  tooltipObject.Release();
  for (CObjectRef<>& reference : commandPanelObjects) reference.Release();
  cursorObject.Release();
  StoredItemList().RemoveAll();
  if (openDialog) openDialog->Release();
  openDialog = nullptr;
  // By the ownership rule every player still named here is alive.
  if (player && player->GetInterface() == this) player->SetInterface(nullptr);
  player = nullptr;
  // These players may name this interface without being the one shown; any link left behind would
  // dangle after the delete.
  for (CPlayer* naming : namedBy_)
    if (naming->GetInterface() == this) naming->SetInterface(nullptr);
  namedBy_.RemoveAll();
  placementCursor.SetPlayer(nullptr);
  for (CObjectRefArray*& selection : selections) {
    delete selection;
    selection = nullptr;
  }
  // Unlinks from both neighbours; the head moves on only if this was the newest, and
  // DestroyBornAfter needs that step to make progress.
  if (previousLive_) previousLive_->nextLive_ = nextLive_;
  if (nextLive_) nextLive_->previousLive_ = previousLive_;
  if (liveInterfaces == this) liveInterfaces = nextLive_;
}

// Has to reach every live interface: the destructor calls GetInterface on each player it still
// holds, which must not be one already gone.
void CGameInterface::ForgetPlayer(const CPlayer* gone) {
  for (CGameInterface* live = liveInterfaces; live; live = live->nextLive_)
    live->OnPlayerDestroyed(gone);
}

i32 CGameInterface::LiveCount() {
  i32 count = 0;
  for (CGameInterface* live = liveInterfaces; live; live = live->nextLive_) ++count;
  return count;
}

CGameInterface* CGameInterface::NewestLive() { return liveInterfaces; }

// Each delete moves liveInterfaces on through the destructor. With the list C, B, A and A given, C
// and B go and A stays. Null, or an interface no longer in the list, deletes them all.
void CGameInterface::DestroyBornAfter(CGameInterface* newestBefore) {
  while (liveInterfaces && liveInterfaces != newestBefore) delete liveInterfaces;
}

void CGameInterface::OnNamedBy(CPlayer* naming) {
  for (CPlayer* present : namedBy_)
    if (present == naming) return;
  namedBy_.Add(naming);
}

void CGameInterface::OnPlayerDestroyed(const CPlayer* gone) {
  if (!gone) return;
  // Works on addresses alone and calls nothing on the player, which may be partly destroyed by
  // now.
  for (i32 i = namedBy_.GetSize() - 1; i >= 0; --i)
    if (namedBy_[i] == gone) namedBy_.RemoveAt(i);
  if (player == gone) player = nullptr;
  if (placementCursor.GetPlayer() == gone) placementCursor.SetPlayer(nullptr);
}

void CGameInterface::Initialize() {
  RequestClockRedraw();
  BuildGameMenu();
  if (orderSession->IsSessionControlled()) ResetBannerExchange();
}

namespace {

// A network game or a replayed session record gets the menu without saving and loading.
const char* GameMenuResource() {
  // The campaign tests come first, so a campaign keeps its own menu even in a controlled session.
  if (interfaceShell->IsCampaignTag13()) return "#8192";
  if (interfaceShell->IsCampaignTag17()) return "#8195";
  return orderSession->IsSessionControlled() ? "#8194" : "#8193";
}

}  // namespace

// Both Initialize and AfterLoad come here; a menu already loaded is kept, so the second call does
// not lose the first one's reference.
void CGameInterface::BuildGameMenu() {
  // The editor's bar carries the editor's own menu.
  if (gameMenu == nullptr && GetInterfaceMode() != kGameModeEditor && sessionState->GameMode() != kGameModeEditor)
    gameMenu = LoadMenuResource(GameMenuResource());
}

void CGameInterface::ResetBannerExchange() {
  for (i32 slot = 0; slot < kInterfaceSlots; ++slot) {
    const CGlobalPlayer* global = globalPlayers[slot];
    // Only a slot with a human player starts at 1; empty slots and other kinds start at 0.
    bannerExchange[slot].Reset(global && global->kind == kPlayerHuman ? 1 : 0);
  }
  bannerExchangeComplete = 0;
}

void CGameInterface::AfterLoad() {
  placementCursor.RestoreMarks();
  BuildGameMenu();
  // The fields of the saved record (the click feedback's time, the command panel's, tooltip's
  // and cursor's objects) stay as they were read: a game loaded and saved again writes the
  // very file it came from. The frames find the cursor's and tooltip's objects anew, and a
  // feedback time ahead of this run's clock reads as long past.
  StoredItemList().RemoveAll();
}

void CGameInterface::ApplyBanners() {
  // A session trades the banners with the player info instead.
  if (!IsSessionControlled()) ApplyProfileBanners(playerNumber);
  ShowPauseState(sessionState->IsGamePaused());
}

i32 CGameInterface::GetClickFeedbackAge() const {
  // The result can be negative: a stored time 500 ahead of the clock gives -500, which the frame's
  // cast to u32 turns into 4294966796, a very old click.
  return i32(ClickFeedbackClock() - clickFeedbackTime);
}

void CGameInterface::AttachPlayerWorld(CPlayer* shown, i32 number) {
  // Only the local interface touches the tab bar; attaching a player to another one leaves the bar
  // alone.
  CTabBar* bar = LocalInterface() == this ? GetTabBar() : nullptr;
  // The tab memory is kept per world: the world left keeps its positions.
  if (bar && player) bar->SaveTabState();
  if (player) {
    // A half-given command belongs to the player being left, so it is dropped before the new one
    // takes over.
    interactionState = 0;
    pendingCommand = kCommandDefault;
    commandObject.Release();
    if (player->GetInterface() == this) player->SetInterface(nullptr);
  }
  player = shown;
  if (shown) {
    playerNumber = shown->playerNumber;
    shown->SetInterface(this);
    musicPlayer.SetRace(shown->GetRace());
    placementCursor.SetPlayer(shown);
    const i32 world = shown->GetWorldIndex();
    // A world index outside the interface's own arrays becomes 0, as it is later used unchecked,
    // for instance in GetRememberedBuilder.
    currentWorldIndex = world >= 0 && world < kInterfaceWorlds ? world : 0;
  } else {
    // Without a part to show, the number is still kept, so OnWorldCreated can find the player's
    // part once its world exists; -1 leaves the present number.
    if (number >= 0) playerNumber = number;
    placementCursor.SetPlayer(nullptr);
  }
  if (bar) bar->OnPlayerWorldAttached();
  // The give dialog's own test (kind 9) comes with the give dialog: until then it closes.
  if (openDialog) {
    const bool open = (openDialog->dialogState & kDialogOpen) != 0;
    if (!open || !KeepsDialogOpen(openDialog->GetWindowKind())) {
      CDialog* closing = openDialog;
      // Cleared before EndDialog runs, so code called from there does not find the closing dialog
      // here; Release then gives up the reference that was held.
      openDialog = nullptr;
      closing->EndDialog(-1);  // nothing for a closed one
      closing->Release();
    }
  }
}

u32 CGameInterface::OnWorldCreated(CLevel* level) {
  panelRefreshCountdown = 0;
  // An interface that already shows a player ignores new worlds; only one still waiting takes a
  // part.
  if (player || !level) return 0;
  const i32 index = WorldIndexOf(level);
  // Falls back to slot 0 when the interface's own slot is out of range or empty.
  const i32 slot = playerNumber >= 0 && playerNumber < kInterfaceSlots && globalPlayers[playerNumber]
                       ? playerNumber
                       : 0;
  const CGlobalPlayer* global = globalPlayers[slot];
  CPlayer* part = global && index >= 0 ? global->GetWorldPlayer(index) : nullptr;
  AttachPlayerWorld(part, -1);
  return part ? 1 : 0;
}

void CGameInterface::OnWorldRemoved(CLevel* level, u32 quick) {
  const i32 w = WorldIndexOf(level);
  if (level) {
    if (!player) {
      ResetWorldState(w, 0);
    } else if (player->world == level) {
      // Order matters: the selection is cleared while the player is still attached and before
      // ResetWorldState deletes the selection lists; the player is detached last.
      SelectSingle(nullptr);
      ResetWorldState(w, 1);
      AttachPlayerWorld(nullptr, -1);
    } else {
      ResetWorldState(w, 0);
    }
  } else if (player) {
    // A null level stands for all worlds: everything is reset, though the player stays attached.
    SelectSingle(nullptr);
    ResetWorldState(-1, 1);
  }
  tooltipObject.Release();
  // A quick removal stops here and leaves groups, builders, marks and tab values as they are.
  if (quick) return;
  commandObject.Release();
  placementCursor.DropWorldObjects(level);
  for (CUnitGroup& group : groups) {
    DropOwnedIn(group.members, level);
    DropOwnedIn(group.lostMembers, level);
  }
  for (i32 world = 0; world < kInterfaceWorlds; ++world)
    for (CObjectRef<>& builder : rememberedBuilders[world])
      if (world == w || OwnerLivesIn(builder.Get(), level)) builder.Release();
  if (w >= 0) {
    for (i32 i = newUnitGroups.GetSize() - 1; i >= 0; --i)
      if (newUnitGroups[i].world == w) newUnitGroups.RemoveAt(i);
  }
  for (CObjectRef<>& reference : commandPanelObjects)
    if (OwnerLivesIn(reference.Get(), level)) reference.Release();
  // Marks are dropped by place, if their cell lies in the removed level's rectangle; the groups
  // and panel objects go by their owner's world.
  for (CViewMark& mark : viewMarks)
    if (level && level->rect.Contains(mark.position.CellX(), mark.position.CellY())) mark.used = 0;
  if (OwnerLivesIn(cursorObject.Get(), level)) cursorObject.Release();
  for (i32& index : nextUnitIndex) index = -1;
  if (w >= 0) ClearConsoleLines(w);
  for (i32 world = 0; world < kInterfaceWorlds; ++world)
    if (w < 0 || world == w)
      for (u32& value : tabValues[world]) value = 0;
}

// A negative world resets all of them. The full reset also clears the placement cursor and the tab
// bar's item resources, which are not kept per world.
void CGameInterface::ResetWorldState(i32 world, u32 full) {
  if (full) {
    placementCursor.Reset();
    if (CTabBar* bar = GetTabBar()) bar->ReleaseItemResources();
  }
  for (i32 i = 0; i < kInterfaceWorlds; ++i) {
    if (world >= 0 && i != world) continue;
    delete selections[i];
    selections[i] = nullptr;
    ClearConsoleLines(i);
    for (i32 slot = 0; slot < 2; ++slot) {
      toolbarTexts[i][slot] = CWideString();
      toolbarTooltips[i][slot] = CWideString();
    }
  }
  // Groups are emptied in place, not removed, so the others keep their index; the new-unit groups
  // below are removed outright.
  for (i32 g = 0; g < groups.GetSize(); ++g)
    if (world < 0 || groups[g].world == world) groups[g].Empty();
  if (world < 0) {
    newUnitGroups.RemoveAll();
  } else {
    for (i32 i = newUnitGroups.GetSize() - 1; i >= 0; --i)
      if (newUnitGroups[i].world == world) newUnitGroups.RemoveAt(i);
  }
  tooltipObject.Release();
}

void CGameInterface::DropFromSelection(CGeneric* object) {
  for (CObjectRefArray*& selection : selections) {
    if (!selection) continue;
    for (i32 i = 0; i < selection->GetSize(); ++i) {
      if ((*selection)[i].Get() == object) {
        ReleaseSelectionAt(selection, i);
        // Stops at the first match, so the index is not used on a list that has just changed; the
        // outer loop goes on to the other worlds' selections.
        break;
      }
    }
  }
}

u32 CGameInterface::GetTabValue(i32 world, i32 tab) const {
  if (world < 0 || world >= kInterfaceWorlds || tab < 0 || tab >= kProductionTabs) return 0;
  return tabValues[world][tab];
}

void CGameInterface::SetTabValue(i32 world, i32 tab, u32 value) {
  if (world < 0 || world >= kInterfaceWorlds || tab < 0 || tab >= kProductionTabs) return;
  tabValues[world][tab] = value;
}

CGeneric* CGameInterface::GetRememberedBuilder(i32 i) const {
  // Each world remembers two builders, 0 and 1; another index gives null.
  if (i < 0 || i > 1) return nullptr;
  return AsGenericOrNull(rememberedBuilders[currentWorldIndex][i].Get());
}

CCellRect CGameInterface::GetPlayableRect() const {
  CCellRect playable{};
  const CLevel* level = player ? player->world : nullptr;
  if (!level) return playable;
  const CCellRect& r = level->rect;
  const i32 b = level->borderWidth;
  CGameRect limit{};
  // Without a mission host the limit stays all zero, and a right or bottom of 0 means no limit on
  // that side.
  if (level->missionHost) limit = level->missionHost->GetGameRect();
  playable.x0 = r.x0 + b + 1 > limit.left ? r.x0 + b + 1 : limit.left;
  playable.y0 = r.y0 + b + 1 > limit.top ? r.y0 + b + 1 : limit.top;
  // The result holds its last cell, while the limit's right edge lies one past it. For a level
  // from 0 to 100 with border 2, x runs from 3 to 96; a limit of 90 on the right brings the end
  // down to 89.
  playable.x1 = r.x1 - 2 - b;
  if (limit.right > 0 && limit.right - 1 < playable.x1) playable.x1 = limit.right - 1;
  playable.y1 = r.y1 - 2 - b;
  if (limit.bottom > 0 && limit.bottom - 1 < playable.y1) playable.y1 = limit.bottom - 1;
  return playable;
}

void CGameInterface::RequestClockRedraw() {
  shownWind[0] = i32(0x80000000);
  shownClock[0] = shownClock[1] = 0xFF;
}

void SetLocalInterfaceSlot(CGameInterface* const* slot) { localInterfaceSlot = slot; }

// Null until a slot is registered, and also while the slot itself is empty.
CGameInterface* LocalInterface() { return localInterfaceSlot ? *localInterfaceSlot : nullptr; }

CGameInterface* CreateGameInterface(CGlobalPlayer* player, i32 worldIndex,
                                    CGameInterface*& localInterface) {
  // Scripts name the world; an index outside the table has no part to show.
  if (!player || worldIndex < 0 || worldIndex >= kWorldCount) return nullptr;
  auto* gameInterface = new CGameInterface;
  // The slot is filled before the player is attached, because AttachPlayerWorld tells the tab bar
  // only when LocalInterface is this object. A local interface already present is kept, and the
  // new one is just returned.
  if (!localInterface) localInterface = gameInterface;
  // The player's part in that world may be null; passing the number as well keeps the interface
  // tied to the player until the world is created.
  gameInterface->AttachPlayerWorld(player->GetWorldPlayer(worldIndex), player->GetNumber());
  gameInterface->Initialize();
  interfaceService->RebuildPanels(gameInterface);
  CMapView::SetViewer(player);
  return gameInterface;
}
