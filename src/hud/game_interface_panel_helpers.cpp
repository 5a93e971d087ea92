// What the object panel, the command panel and the front end's windows ask of the interface:
// the recording toggles, selecting or dropping an object shown in a panel, looking at a
// listed object or at the target of a queued order, and the change of unit script.
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/game_interface_selection.h"
#include "mesh/camera.h"
#include "objects/command_definitions.h"
#include "objects/command_ids.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

// Turns requests from panels into orders or selection changes. Recording requests build an order
// that carries nothing but its command, hand it to IssueOrder and note the new state in
// recordingState. Requests that change the selection keep one sequence: CancelInteraction, then
// Deselect or AddToSelection, and OnSelectionChanged last, once the new selection stands. Look
// requests resolve a list or queue index to an object or a cell for the view.
constexpr u8 kParameterObject = 3;

// The index-th live object of the selection (dead ones dropped on the way), or null.
CGeneric* ListedObject(CObjectRefArray*& selection, i32 index) {
  // Counts only the entries NextLive stops at, so index is a place among live objects and not an
  // array slot: if slot 0 is dead, index 0 answers slot 1. A negative or too large index matches
  // nothing and ends in null.
  i32 live = 0;
  for (i32 i = -1; NextLive(selection, i);) {
    if (live++ == index) return AsGeneric((*selection)[i].Get());
  }
  return nullptr;
}

i32 CountLive(CObjectRefArray*& selection) {
  i32 live = 0;
  for (i32 i = -1; NextLive(selection, i);) ++live;
  return live;
}

}  // namespace

void CGameInterface::IssuePlainOrder(u16 command) {
  CObjectRef<COrder> order;
  // The local reference holds the order across IssueOrder; if none could be created, nothing is
  // issued.
  order.Attach(new COrder(command));
  if (order) IssueOrder(order.Get(), nullptr);
}

void CGameInterface::SwitchRecording(u32 on, u16 startOrder, u16 endOrder, u8 state) {
  // Switching off asks for no selected unit, so the state returns to 0 whatever is selected by
  // then.
  if (!on) {
    IssuePlainOrder(endOrder);
    recordingState = 0;
    return;
  }
  // Without an own unit first the panel's toggle springs back; no order is given.
  if (!IsOwnUnitSelected()) return;
  IssuePlainOrder(startOrder);
  recordingState = state;
}

void CGameInterface::ToggleRecording(u32 on) { SwitchRecording(on, kCommandBeginRecord, kCommandEndRecord, 1); }

void CGameInterface::ToggleQuickRecording(u32 on) {
  SwitchRecording(on, kCommandBeginQuickRecord, kCommandEndQuickRecord, 2);
}

void CGameInterface::RepeatRecording() {
  // The repeat order goes out only from a nonzero state, 1 or 2; the state ends at 0 either way.
  if (recordingState != 0) IssuePlainOrder(kCommandRepeatRecord);
  recordingState = 0;
}

void CGameInterface::ExecuteRecording() {
  IssuePlainOrder(kCommandExecuteRecord);
  recordingState = 0;
}

void CGameInterface::SelectListedObject(i32 index) {
  // Deselect(nullptr) deletes the array the object was found in, and its reference with it, so a
  // reference of our own must hold the object until it is added again.
  CObjectRef<> held(ListedObject(GetCurrentSelection(), index));
  CGeneric* object = AsGenericOrNull(held.Get());
  if (!object) return;
  CancelInteraction(0);
  Deselect(nullptr);
  AddToSelection(object, currentWorldIndex);
  OnSelectionChanged(1, 0, 0);
}

void CGameInterface::LookAtListedObject(i32 index) { LookAtObject(ListedObject(GetCurrentSelection(), index)); }

void CGameInterface::LookAtQueuedOrder(i32 index) {
  CGeneric* first = FirstSelected();
  if (!first || !IsOwn(first) || !IsObjectOf(first, kClassUnit) || !player || !player->globalPlayer) return;
  COwnedObject* owned = OwnedOrNull(first);
  if (!owned || index < 0 || index >= owned->orderQueue.GetSize()) return;
  auto* order = dynamic_cast<COrder*>(owned->orderQueue[index].Get());
  if (!order) return;
  const CommandDefinition* definition = FindShortcut(order->commandId);
  if (!definition) return;
  const u8 kind = definition->parameterKind;
  if (kind == kParameterObject) {
    CGeneric* target = order->GetTarget();
    auto* mapObject = dynamic_cast<CMapObject*>(target);
    // Comparing with the whole mask demands both flags; a plain nonzero test would accept either
    // one. The visibility test keeps the view from going to a target the player cannot see.
    if (!mapObject || (target->flags & (kFlagActive | kFlagInBlockGrid)) != (kFlagActive | kFlagInBlockGrid) ||
        !mapObject->IsVisibleTo(player->globalPlayer->playerBit))
      return;
    // Positions carry 256 steps to a cell: an x of 4736 is cell 18.
    LookAtCell(target->position.x >> 8, target->position.y >> 8);
  } else if (kind >= 4 && kind <= 7) {
    LookAtCell(order->firstPoint[0], order->firstPoint[1]);
  }
}

void CGameInterface::SelectObjectFromPanel(CGeneric* object, u32, u32 add, u32 remove, u32 allowForeign) {
  if (!object || !(object->flags & kFlagInBlockGrid) || !IsRecordSelectable(object)) return;
  CObjectRefArray*& selection = GetCurrentSelection();
  if (!IsOwn(object)) {
    if (!allowForeign || remove) return;
    const CObjectOwner* owner = object->GetPlayer();
    // An object without an owner gets world -1 and is refused. The view must switch before the
    // add, because AddToSelection refuses objects of a world that is not current.
    const i32 world = owner ? owner->GetWorldIndex() : -1;
    CLevel* level = world >= 0 && world < kWorldCount ? worlds[world] : nullptr;
    if (!level || !SwitchViewToWorld(level, -1, 0)) return;
    // Fetched anew, since the switch may have made another world's selection the current one.
    CObjectRefArray*& shown = GetCurrentSelection();
    if (FirstSelected() == object && CountLive(shown) == 1) return;
    CancelInteraction(0);
    Deselect(nullptr);
    AddToSelection(object, currentWorldIndex);
    OnSelectionChanged(1, 0, 0);
    return;
  }
  if (FirstSelected() == object && CountLive(selection) == 1 && !remove) return;
  CancelInteraction(0);
  // With both flags set, add wins over remove; with neither, the object replaces the whole
  // selection.
  if (add) {
    AddToSelection(object, currentWorldIndex);
  } else if (!remove) {
    Deselect(nullptr);
    AddToSelection(object, currentWorldIndex);
  } else {
    Deselect(object);
  }
  OnSelectionChanged(1, 0, 0);
}

void CGameInterface::IssueChangeScript(const u8 guid[16]) {
  CObjectRef<COrder> order;
  order.Attach(new COrder(kOrderChangeScript));
  if (!order) return;
  // Packs the 16 bytes into four words, lowest byte first on any machine: 78 56 34 12 becomes
  // 0x12345678.
  u32 words[4] = {};
  for (i32 w = 0; w < 4; ++w)
    words[w] = u32(guid[4 * w]) | u32(guid[4 * w + 1]) << 8 | u32(guid[4 * w + 2]) << 16 | u32(guid[4 * w + 3]) << 24;
  order->SetPlayerValues(words);
  IssueOrder(order.Get(), nullptr);
  panelsDirty = 1;
}
