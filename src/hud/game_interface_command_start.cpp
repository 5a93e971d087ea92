// Starting a command: an order sent at once, or a targeting mode armed for the next click on
// the map, as the command's definition says; ending such a mode again, the reaction to a
// changed selection, and the starts the production tabs and the object panel call.
#include "hud/panel/command_popup.h"
#include "hud/game_interface_command_start.h"

#include "buildings/building.h"
#include "core/object_list.h"
#include "core/trace_log.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "hud/game_interface.h"
#include "hud/panel/main_command_panel.h"
#include "hud/game_interface_selection.h"
#include "objects/command_definitions.h"
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "ui/dialog.h"
#include "ui/input_system.h"

namespace {

constexpr u32 kCursorRecordPlacement = 25;

// A pending command that CancelInteraction(0) and a selection change leave armed.
bool StaysArmed(u8 state, u32 pending, bool hasObject) {
  // A command armed for its own object does not depend on the selection, so a change of selection
  // need not end it.
  if (hasObject) return true;
  if (state == 4) return pending == 294 || pending == 289 || pending == 291;
  return pending == 296 || pending == 297 || pending == 294 || pending == 289 || pending == 291;
}

}  // namespace

// Gives the id to send while Shift is held: 26 becomes 27, 50 becomes 51 and 46 becomes 47. Any
// other id comes back unchanged, so BeginCommand can pass every immediate command through it.
u32 ShiftVariantOf(u32 command) {
  switch (command) {
    case 26: return 27;
    case 50: return 51;
    case 46: return 47;
    default: return command;
  }
}

// Sends an order that names no receiving object. When no order can be had, nothing is sent.
void CGameInterface::IssuePlayerOrder(u32 command, i32 record) {
  CObjectRef<COrder> order = NewOrderOrTrace(u16(command));
  if (!order) return;
  order->firstRecordId = record;
  IssueOrder(order.Get(), nullptr);
}

// Sets the whole pending command in one go, so nothing of the previous one remains. The record is
// reset to -1 and placementKind is not touched: callers must set either one after this call, as
// BuyUnit does.
void CGameInterface::ArmCommand(u8 state, u32 command, CGeneric* target, u32 cursor) {
  interactionState = state;
  pendingCommand = command;
  pendingParameter = 0;
  pendingRecord = -1;
  commandObject.Reset(target);
  commandCursor = cursor;
}

// Interface commands go straight to ExecuteCommand. For the others the definition's targetingKind
// decides between sending an order now and arming a mode that waits for a click. A target makes
// the command apply to that object instead of the selection.
void CGameInterface::BeginCommand(const CCommandEntry& entry, i32 index, CGeneric* target, u32 noVariant) {
  u32 id = entry.command;
  if (id >= 132 && id <= 249) {
    ExecuteCommand(id, 1, 0);
    return;
  }
  const CommandDefinition* definition = FindShortcut(i32(id));
  if (!definition) return;
  if (!target) {
    if (interactionState == 1) EndSelectionFrame();
    else if (interactionState == 4) placementCursor.Hide();
  }
  const u8 kind = definition->targetingKind;
  switch (kind) {
    // Kind 0 needs no click. Whatever was pending is cleared first, then the order goes out.
    case 0: {
      interactionState = 0;
      pendingCommand = kCommandDefault;
      pendingParameter = 0;
      pendingRecord = -1;
      commandObject.Release();
      // The definition was looked up before this change, so a Shift variant uses the parameter
      // rule of the plain command.
      if (!noVariant && ShiftKeyHeld()) id = ShiftVariantOf(id);
      CObjectRef<COrder> order = NewOrderOrTrace(u16(id));
      if (!order) break;
      if (definition->parameterKind == 1) {
        // For this kind the parameter comes from the entry's mixed state: 0 when the selected
        // objects differ, 0xFF when they agree.
        order->parameter = CommandEntryMixed(entry) ? 0 : 0xFF;
        IssueOrder(order.Get(), target);
        if (!orderSession->IsSessionControlled()) commandTextCountdown = 0;
      } else {
        // Only the low byte is sent, so an entry parameter of 300 would arrive as 44.
        if (definition->parameterKind == 2) order->parameter = u32(entry.parameter) & 0xFF;
        IssueOrder(order.Get(), target);
      }
      break;
    }
    case 1:
    // Kind 1 arms state 2 and kind 2 arms state 3.
    case 2: ArmCommand(kind == 1 ? 2 : 3, id, target, definition->cursorId); break;
    case 3: {
      // Choosing 256 again while it is armed changes over to the building alternative, if the list
      // has one. Without one, the case falls through and 256 is armed anew.
      if (id == 256 && pendingCommand == 256) {
        for (i32 i = 0; i < commands.GetSize(); ++i) {
          if (commands[i].command != kCommandBuildingAlternative) continue;
          // Taken by value, so the entry stays valid whatever the two calls below do to the
          // command list.
          const CCommandEntry alternative = commands[i];
          CancelAction();
          BeginCommand(alternative, index, nullptr, 0);
          return;
        }
      }
      [[fallthrough]];
    }
    case 4:
    case 5:
    case 7: {
      ArmCommand(4, id, target, definition->cursorId);
      // Kind 3 becomes placement kind 0, a single cell. Kinds 4 and 5 become 1 and kind 7 becomes
      // 4, for which IssuePlacementOrder reads two corners.
      placementKind = kind == 3 ? 0 : kind == 7 ? 4 : 1;
      const u8 layers = definition->allowedLayers;
      if (kind == 3) placementCursor.SetModeObjectType(layers, definition->placementValue, id);
      else if (kind == 4) placementCursor.SetModeLine(layers, id);
      else if (kind == 5) placementCursor.SetModePath(layers, id);
      else placementCursor.SetModeMineArea(layers, id);
      break;
    }
    case 8:
    case 9: {
      CGeneric* builder = target;
      // A bridge builder is an own build robot with a valid bridge record. The record is needed
      // below to set up the placement cursor, so a robot without one cannot serve.
      const auto buildsBridges = [&](CGeneric* object) {
        return object && IsOfClass(object->GetClassId(), kClassBuildRobot) && IsOwn(object) &&
               BridgeRecordOf(object) >= 0;
      };
      if (target && !buildsBridges(target)) return;
      if (!target) {
        CObjectRefArray*& selection = GetCurrentSelection();
        // The first suitable robot in the selection supplies the bridge record, and the search
        // stops there.
        for (i32 i = -1; !builder && NextLive(selection, i);) {
          CGeneric* object = AsGeneric((*selection)[i].Get());
          if (buildsBridges(object)) builder = object;
        }
        if (!builder) {
          // An earlier placement may have been hidden above, so the cursor is renewed even though
          // nothing gets armed.
          UpdateCursor();
          return;
        }
      }
      // Armed with target, not with builder: a robot found in the selection only lends its record,
      // and the order later goes out without a single receiver.
      ArmCommand(4, id, target, definition->cursorId);
      placementKind = kind == 8 ? 2 : 3;
      if (kind == 8) placementCursor.SetModeWideBridge(BridgeRecordOf(builder), definition->allowedLayers);
      else placementCursor.SetModeNarrowBridge(BridgeRecordOf(builder), definition->allowedLayers);
      break;
    }
    default: return;
  }
  // An immediate order for a given object leaves the cursor alone, as it arms nothing.
  if (!(target && kind == 0)) UpdateCursor();
}

// Ends a running recording with the order that fits its state, 251 for state 1 and 254 for state
// 2, before the state is reset and can no longer tell them apart.
void CGameInterface::CancelInteraction(u32 force) {
  if (recordingState == 1 || recordingState == 2) IssuePlayerOrder(recordingState == 1 ? 251 : 254);
  recordingState = 0;
  EndInteractionState(true, force);
  lastRecalledGroup = -1;
}

// Ends the current mode as far as the caller allows. With endFrame false a selection frame goes
// on, and without force the commands that StaysArmed names survive.
void CGameInterface::EndInteractionState(bool endFrame, u32 force) {
  switch (interactionState) {
    case 1:
      if (endFrame) {
        EndSelectionFrame();
        ResetCommand();
      }
      break;
    case 2:
    case 3:
    case 4:
      if (!force && StaysArmed(interactionState, pendingCommand, commandObject.Get() != nullptr)) break;
      // Must come before ResetCommand, while interactionState still says that a placement is
      // shown.
      if (interactionState == 4) placementCursor.Hide();
      ResetCommand();
      break;
    default: break;
  }
}

// Brings everything that depends on the selection up to date: the pending mode, the recording, the
// commands, the panel, the open dialog, the remembered builders and the cursor. The mode is ended
// first, so that the later steps work with the final state.
void CGameInterface::OnSelectionChanged(u32 keepRecording, u32 force, u32 keepFrame) {
  EndInteractionState(!keepFrame, force);
  if (!keepFrame) lastRecalledGroup = -1;
  if (!keepRecording && recordingState != 0) {
    // While the frame is kept and something is selected, the recording goes on; otherwise it is
    // ended here.
    if (!(keepFrame && FirstSelected())) {
      IssuePlayerOrder(recordingState == 1 ? 251 : 254);
      recordingState = 0;
    }
  }
  CGeneric* first = FirstSelected();
  if (first && IsOwn(first)) BuildCommandList(commands, &GetCurrentSelection(), 1);
  else commands.RemoveAll();
  if (CMainCommandPanel* panel = ObjectCommandPanel()) panel->Update(0);
  UpdateCommandPopup(1);
  if (openDialog) {
    const bool open = (openDialog->dialogState & kDialogOpen) != 0;
    const i32 kind = openDialog->GetWindowKind();
    // These dialog kinds may stay open across a change of selection, kind 9 only while something
    // is selected. A dialog that is no longer open is let go in any case.
    const bool keeps = kind == 7 || kind == 8 || kind == 11 || kind == 13 || (kind == 9 && first);
    if (!open || !keeps) {
      CDialog* closing = openDialog;
      // Cleared before EndDialog, so anything that closing sets off already finds no open dialog.
      // The reference is released last because the call still needs the object.
      openDialog = nullptr;
      if (open) closing->EndDialog(-1);
      closing->Release();
    }
  }
  CObjectRefArray*& selection = GetCurrentSelection();
  for (i32 i = -1; NextLive(selection, i);) {
    CGeneric* object = AsGeneric((*selection)[i].Get());
    if (!IsOfClass(object->GetClassId(), kClassBuildRobot) || object->GetPlayer() != player) continue;
    COwnedObject* owned = AsOwnedObject(object);
    // Remembers, for each world, a robot for each of the two commands. If several selected robots
    // can do a command, the last one in the selection is kept.
    for (i32 k = 0; k < 2; ++k)
      if (rememberedBuilders[currentWorldIndex][k].Get() != object && owned->IsCommandAvailable(kRememberedCommands[k]))
        rememberedBuilders[currentWorldIndex][k].Reset(object);
  }
  placementCursor.SyncSelectionEntries(0);
  UpdateCursor();
}

// Turns the shown placement into an order. Kind 0 sends one cell, kinds 1 to 4 two corners, and 5
// and 6 a record with a cell and a facing. The armed mode is not ended here.
void CGameInterface::IssuePlacementOrder() {
  const CommandDefinition* definition = FindShortcut(i32(pendingCommand));
  if (!definition || placementKind > 6) return;
  const u8 layers = definition->allowedLayers;
  const auto layerAllowed = [layers](u16 layer) {
    // The definition's value 1 allows layer 0, 2 allows layer 1 and 3 allows both. A cell on a
    // layer that is not allowed sends nothing.
    return layers == 3 || (layers == 1 && layer == 0) || (layers == 2 && layer == 1);
  };
  const auto put = [](u8 (&to)[3], const CMapPos& from) {
    to[0] = u8(from.x);
    to[1] = u8(from.y);
    to[2] = u8(from.z);
  };
  CObjectRef<COrder> order;
  if (placementKind == 0) {
    CMapPos cell{};
    placementCursor.GetCell(cell);
    if (!layerAllowed(cell.z)) return;
    order = NewOrderOrTrace(u16(pendingCommand));
    if (!order) return;
    put(order->firstPoint, cell);
    // The record of the unit to buy, which BuyUnit stored when it armed this command.
    if (pendingCommand == 289) order->firstRecordId = pendingRecord;
  } else if (placementKind <= 4) {
    CMapPos first{}, second{};
    placementCursor.GetCorners(first, second);
    if (!layerAllowed(first.z)) return;
    order = NewOrderOrTrace(u16(pendingCommand));
    if (!order) return;
    put(order->firstPoint, first);
    put(order->secondPoint, second);
  } else {
    i32 record = -1, facing = 0;
    CMapPos cell{};
    placementCursor.GetPosition(record, cell, facing);
    if (!layerAllowed(cell.z)) return;
    order = NewOrderOrTrace(u16(pendingCommand));
    if (!order) return;
    put(order->firstPoint, cell);
    // A record has no second corner, so the first byte of that field carries its facing.
    order->secondPoint[0] = u8(facing);
    order->firstRecordId = record;
  }
  // Null when the command was armed for the selection; the trace line then counts the selected
  // objects instead of 1.
  CGeneric* receiver = AsGenericOrNull(commandObject.Get());
  WriteTraceLog("Order %u from %d, %d to %d, %d for %d objects\n", pendingCommand, order->firstPoint[0],
                order->firstPoint[1], order->secondPoint[0], order->secondPoint[1], receiver ? 1 : CountSelected());
  IssueOrder(order.Get(), receiver);
}

void CGameInterface::BeginRecordPlacement(i32 record) {
  if (interactionState == 1) EndSelectionFrame();
  else if (interactionState == 4) placementCursor.Hide();
  interactionState = 4;
  placementKind = kPlacementRecord;
  pendingCommand = 291;
  commandObject.Release();
  commandCursor = kCursorRecordPlacement;
  // The record is kept by the placement cursor, which hands it back through GetPosition when the
  // order is made; pendingRecord plays no part.
  placementCursor.SetModeObjectRecord(record, 3);
  placementEvaluation = 0;
  // Called directly, so the new placement is handled at the present mouse position without waiting
  // for the mouse to move.
  OnMouseHover(0);
  UpdateCursor();
}

void CGameInterface::CancelBuildingPurchase(i32 record) { IssuePlayerOrder(292, record); }

void CGameInterface::BeginStrike(i32 strikeId) {
  interactionState = 2;
  const i32 at = player ? player->FindStrike(strikeId) : -1;
  // True only if the player has this strike and the first value of its supply is 0. Then 297 is
  // armed with cursor 12. In all other cases, a missing player or strike included, it is 296 with
  // cursor 11.
  const bool called = at >= 0 && player->strikeSupplies[at].values[0] == 0;
  pendingCommand = called ? 297 : 296;
  commandCursor = called ? 12 : 11;
  // Carries the strike's id with the pending command, as no object or record identifies it.
  pendingParameter = u32(strikeId);
  pendingRecord = -1;
  commandObject.Release();
  UpdateCursor();
}

// Starts the action of the first strike building with this record that is ready, can be driven by
// its crew and costs no more than the player has. Buildings that fail one of these tests are
// passed over.
void CGameInterface::StartBuildingAction(i32 record) {
  if (!player) return;
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    CBuilding* building = AsBuilding(static_cast<CGeneric*>((*buildings)[i].Get()));
    if (!building || building->recordId != record || building->kind != kBuildingStrike || !building->IsStateReady() ||
        !(building->crewFlags & kCrewCanDrive) || building->GetActionCost() > player->GetMoney())
      continue;
    // The building's own entries: the selection stays as it is.
    CCommandEntryList entries;
    building->BuildCommandList(&entries);
    // The strike has precedence; the spy flight is looked for only when the building offers no
    // strike. The command is then begun with the building as target, so the order goes to it and
    // not to the selection.
    i32 at = entries.Find(kCommandStrike);
    if (at < 0) at = entries.Find(kCommandSpyFlight);
    if (at >= 0) BeginCommand(entries[at], at, building, 0);
    return;
  }
}

// Sends 290 when buy is 0, and 288 for an ordinary purchase. A record with the flag
// kBuyWithoutProductionPoint arms 289 instead, and nothing is ordered until a cell is chosen.
void CGameInterface::BuyUnit(i32 record, u32 buy) {
  if (!buy) {
    IssuePlayerOrder(290, record);
    return;
  }
  const CRecordEntry* entry = GetRecordEntry(record);
  // A record without an entry is treated as an ordinary purchase.
  if (entry == nullptr || !(entry->GetValue(kValueBuyFlags) & kBuyWithoutProductionPoint)) {
    IssuePlayerOrder(288, record);
    return;
  }
  // A unit bought for a point waits for the player to choose the point on the map.
  const CommandDefinition* definition = FindShortcut(289);
  if (definition == nullptr) return;
  if (interactionState == 1) EndSelectionFrame();
  else if (interactionState == 4) placementCursor.Hide();
  ArmCommand(4, 289, nullptr, definition->cursorId);
  placementKind = 0;
  // Has to follow ArmCommand, which resets the record to -1. IssuePlacementOrder copies it into
  // the order.
  pendingRecord = record;
  placementCursor.SetModeObjectType(definition->allowedLayers, definition->placementValue, 289);
  UpdateCursor();
}
