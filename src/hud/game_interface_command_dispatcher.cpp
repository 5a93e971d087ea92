// The dispatcher of the interface's immediate commands: the table from command id to action,
// the pause, the quick save, the recording of orders and the mission's interface mask.
#include "hud/panel/command_popup.h"
#include "hud/game_interface_command_dispatcher.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/minimap_window.h"
#include "hud/order_packets.h"
#include "hud/panel/main_command_panel.h"
#include "hud/side_panels.h"
#include "objects/order.h"
#include "players/player.h"
#include "ui/button.h"

bool IsSessionControlled() { return orderSession->IsSessionControlled(); }

namespace {

// Does nothing when the bar does not exist, or when the item is missing or is not a button, so the
// callers can use it without asking first.
void CheckBarButton(i32 id, u32 on) {
  if (!InterfaceBarWindow) return;
  if (auto* button = dynamic_cast<CButton*>(InterfaceBarWindow->GetItem(id))) button->SetCheck(on ? 1 : 0);
}

}  // namespace

void ToggleAdvancedMode() {
  CGameInterface* local = LocalInterface();
  if (!local) return;
  local->SetAdvancedMode(local->advancedMode ? 0 : 1);
  CheckBarButton(kBarModeSwitch, local->advancedMode);
}

void SetScriptBarMode(i32 mode) {
  CGameInterface* local = LocalInterface();
  if (!local) return;
  // Written directly instead of through SetAdvancedMode, so the stored default stays as it was and
  // the command list is not rebuilt here.
  local->advancedMode = u32(mode);
  CheckBarButton(kBarModeSwitch, mode != 0 ? 1 : 0);
}

void SetCursorTooltipModeAndSwitch(u32 value) {
  CGameInterface* local = LocalInterface();
  if (!local) return;
  local->SetCursorTooltipMode(value);
  CheckBarButton(kBarTooltipSwitch, value);
}

namespace {

// The byte that pauses or resumes the whole session at one step.
constexpr u8 kSessionPauseMarker = 0xFD;

// True as soon as one of the given bits is set. A call with kMaskNoBar | kMaskNoMapButton
// therefore refuses when either the bar or the button is taken away.
bool Masked(u32 bits) { return (CurrentInterfaceMask() & bits) != 0; }

// A group order with its parameter for the selection; a full order pool sends nothing.
void IssueSelectionOrder(CGameInterface& ui, u16 command, u32 parameter) {
  CObjectRef<COrder> order;
  order.Attach(new COrder(command));
  if (!order) return;
  order->parameter = parameter;
  ui.IssueOrder(order.Get(), nullptr);
}

}  // namespace

// The give-units dialog needs an unmasked command, no dialog already open, the global player's
// permission and an ally in the world. Of the selection only the first object is tested: it must
// be an own unit.
i32 CGameInterface::CanOpenGiveUnitsDialog() {
  if (Masked(kMaskNoGiveUnitsCommand) || IsDialogOpen() || !player || !player->globalPlayer ||
      !player->globalPlayer->allowGiveUnits || !player->HasAllyInWorld())
    return 0;
  CGeneric* first = FirstSelected();
  // The comparison asks for all bits of kClassUnit; a class id that shares only some of them does
  // not count as a unit.
  return first && IsOwn(first) && (first->GetClassId() & kClassUnit) == kClassUnit ? 1 : 0;
}

// Has the same conditions as giving units, but with its own mask bit and permission, and it does
// not look at the selection.
i32 CGameInterface::CanOpenGiveMoneyDialog() {
  if (Masked(kMaskNoGiveMoneyCommand) || !player || !player->HasAllyInWorld() || IsDialogOpen()) return 0;
  return player->globalPlayer && player->globalPlayer->allowGiveMoney ? 1 : 0;
}

// Keeps the value for this interface and as the default, then rebuilds the commands. The list is
// built with clearFlags 0, so change marks on the objects remain for RefreshCommandList to find.
void CGameInterface::SetAdvancedMode(u32 value) {
  advancedMode = value;
  SetAdvancedModeDefault(i32(value));
  CGeneric* first = FirstSelected();
  if (first && IsOwn(first))
    BuildCommandList(commands, &GetCurrentSelection(), 0);
  else
    commands.RemoveAll();
  // Advanced-only entries appear or go at once, not at the panel's next refresh.
  if (CMainCommandPanel* panel = ObjectCommandPanel()) panel->Update(1);
  UpdateCommandPopup(1);
}

void CGameInterface::SetCursorTooltipMode(u32 value) {
  cursorTooltipMode = value;
  SetCursorTooltipModeDefault(i32(value));
  // A tooltip already on screen was made in the old mode, so it is made again.
  if (tooltipObject) ShowCursorTooltip();
}

// Maps a command id to its action. Runs of neighbouring ids are turned into an index first, and
// the switch handles the rest. Ids outside the interface range are ignored, and down matters only
// to command 170.
void CGameInterface::ExecuteCommand(u32 command, u32 down, u32) {
  if (command < kFirstInterfaceCommand || command > kLastInterfaceCommand) return;
  // Ten ids stand for indices 0 to 9: command 175 creates group 2. The runs below count from their
  // own first id in the same way.
  if (command >= 173 && command <= 182) return CreateGroup(i32(command - 173));
  if (command >= 183 && command <= 192) return SelectGroup(i32(command - 183), 0, 0);
  if (command >= 193 && command <= 202) return RemoveSelectionFromGroup(i32(command - 193));
  if (command >= 227 && command <= 236) return CreateMarker(i32(command - 227));
  if (command >= 237 && command <= 246) return SelectMarker(i32(command - 237));
  if (command >= 216 && command <= 220) return SelectProductionTab(i32(command - 216));
  // The ids do not follow the order of the kinds, so a table translates them: 204 has index 1 and
  // selects kind 5, 206 has index 3 and selects kind 3.
  static constexpr i32 kVisibleKinds[5] = {0, 5, 6, 3, 4};
  if (command >= 203 && command <= 207) return SelectVisibleOfKind(kVisibleKinds[command - 203]);
  switch (command) {
    case 132:
    case 133:
      // An object being placed turns; otherwise a group turns when there is more than one.
      if (interactionState == kPlacingState) {
        if (command == 132) placementCursor.RotateObject();
        else placementCursor.RotateObjectBack();
        return;
      }
      // The command id itself serves as the order's id here, with the current formation as its
      // parameter.
      if (CountSelected() > 1) IssueSelectionOrder(*this, u16(command), formationSetting);
      return;
    case 134:
      return OpenChangeScriptDialog();
    case 135:
      return CycleFormation();
    case 146:
    case 147:
      return OpenSaveLoadDialog(i32(command - 146));
    case 148:
      if (IsSessionControlled()) return;
      // The message appears only when the save succeeded.
      if (interfaceShell->QuickSave())
        ShowGameMessage(Translate("translateConsoleQuickSaveMessage").Text());
      return;
    case 150:
    case 151:
      return OpenGiveDialog(command == 151 ? 1 : 0);
    case 152:
      return LookAtOrderPoint();
    case 153:
      return placementCursor.ToggleOverlays();
    case 154:
      return placementCursor.ToggleOrderOverlays();
    case 155:
      return ShowLastTalkEvent();
    case 156:
      return ToggleFollow();
    case 157:
      return LookAtFirstSelected();
    case 158:
      return ShowNorth();
    case 159:
      return SetCursorTooltipModeAndSwitch(cursorTooltipMode ? 0 : 1);
    case 160:
      // Under session control the key only queues the marker byte and leaves the local pause state
      // alone. Pausing here as well would stop this player apart from the others.
      if (IsSessionControlled()) {
        orderSession->QueueLocalCommand(&kSessionPauseMarker, 1);
        return;
      }
      PlayerPauseGame(sessionState->IsGamePaused() ? 0 : 1);
      // The pause state is read again after the call, so the countdown and the trace line follow
      // the state actually reached, not the one asked for.
      if (!sessionState->IsGamePaused()) repauseCountdown = -1;
      WriteTraceLog(sessionState->IsGamePaused() ? "Game paused\n" : "Game resumed\n");
      return;
    case 161:
      return IncreaseSpeedCommand();
    case 162:
      return DecreaseSpeedCommand();
    case 163:
      return DefaultSpeedCommand();
    case 169:
      // Starts a recording from state 0; from any other state the same key ends it.
      return ToggleRecording(recordingState == 0 ? 1 : 0);
    case 170:
      // Quick recording lasts as long as the key is held: pressing starts it, and releasing ends
      // it if a recording is still running.
      if (down) return ToggleQuickRecording(1);
      if (recordingState != 0) ToggleQuickRecording(0);
      return;
    case 171:
      return RepeatRecording();
    case 172:
      return ExecuteRecording();
    case 149:
      return OpenAllianceDialog();
    case 209:
      if (Masked(kMaskNoBar | kMaskNoMapButton)) return;
      return ShowMiniMapPanel((InterfaceState & kStateMiniMapShown) ? 0 : 1);
    case 211:
    case 212:
    case 213:
    case 214:
    case 215:
      // Relies on the minimap modes following kMiniMapZoomIn in the order of the ids 211 to 215:
      // command 213 gives the mode two places after it.
      return ApplyMiniMapMode(kMiniMapZoomIn + i32(command - 211));
    case 210:
      if (Masked(kMaskNoBar | kMaskNoPanelButton)) return;
      return ShowObjectPanel((InterfaceState & kStateObjectPanelShown) ? 0 : 1);
    case 249:
      if (Masked(kMaskNoBar | kMaskNoModeSwitch)) return;
      return ToggleAdvancedMode();
    case 208:
      return SelectSpecialHuman();
    case 221:
    case 222:
      return StepProductionTab(command == 221 ? -1 : 1);
    case 223:
    case 224:
      return ScrollProductionTab(command == 223 ? -1 : 1);
    case 226:
      return GoToNextUnit();
    case 247:
      return SendMapSignToAllies();
    case 248:
      return StartAssemblyPointCommand();
    default:
      return;
  }
}
