// The dispatcher of the interface's immediate commands: the table from command id to action,
// the pause, the quick save, the recording of orders and the mission's interface mask.
#include "hud/command_dispatcher.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "hud/order_packets.h"
#include "objects/order.h"
#include "players/player.h"


bool IsSessionControlled() { return orderSession->IsSessionControlled(); }

namespace {

// The byte that pauses or resumes the whole session at one step.
constexpr u8 kSessionPauseMarker = 0xFD;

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

i32 CGameInterface::CanOpenGiveUnitsDialog() {
  if (Masked(kMaskNoGiveUnitsCommand) || !player || !player->globalPlayer) return 0;
  CGeneric* first = FirstSelected();
  if (!first || !IsOwn(first) || (first->GetClassId() & kClassUnit) != kClassUnit) return 0;
  return player->HasAllyInWorld() ? 1 : 0;
}

i32 CGameInterface::CanOpenGiveMoneyDialog() {
  if (Masked(kMaskNoGiveMoneyCommand) || !player || !player->globalPlayer) return 0;
  return player->HasAllyInWorld() ? 1 : 0;
}

void CGameInterface::SetAdvancedMode(u32 value) {
  advancedMode = value;
  SetAdvancedModeDefault(i32(value));
  CGeneric* first = FirstSelected();
  if (first && IsOwn(first))
    BuildCommandList(commands, &GetCurrentSelection(), 0);
  else
    commands.RemoveAll();
}

void CGameInterface::SetCursorTooltipMode(u32 value) {
  cursorTooltipMode = value;
  SetCursorTooltipModeDefault(i32(value));
  if (tooltipObject) ShowCursorTooltip();
}

void CGameInterface::ExecuteCommand(u32 command, u32 down, u32) {
  if (command < kFirstInterfaceCommand || command > kLastInterfaceCommand) return;
  if (command >= 173 && command <= 182) return CreateGroup(i32(command - 173));
  if (command >= 183 && command <= 192) return SelectGroup(i32(command - 183), 0, 0);
  if (command >= 193 && command <= 202) return RemoveSelectionFromGroup(i32(command - 193));
  if (command >= 227 && command <= 236) return CreateMarker(i32(command - 227));
  if (command >= 237 && command <= 246) return SelectMarker(i32(command - 237));
  static constexpr i32 kVisibleKinds[5] = {0, 5, 6, 3, 4};
  if (command >= 203 && command <= 207) return SelectVisibleOfKind(kVisibleKinds[command - 203]);
  switch (command) {
    case 132:
    case 133:
      // Turning an object being placed waits for the placement cursor; a group turns when
      // there is more than one to turn.
      if (interactionState != kPlacingState && CountSelected() > 1)
        IssueSelectionOrder(*this, u16(command), formationSetting);
      return;
    case 135:
      return CycleFormation();
    case 148:
      if (IsSessionControlled()) return;
      if (interfaceShell->QuickSave())
        ShowGameMessage(Translate("translateConsoleQuickSaveMessage").Text());
      return;
    case 150:
    case 151:
      // The give dialogs are not built yet: their conditions are, and nothing opens.
      (void)(command == 150 ? CanOpenGiveUnitsDialog() : CanOpenGiveMoneyDialog());
      return;
    case 155:
      return ShowLastTalkEvent();
    case 156:
      return ToggleFollow();
    case 157:
      return LookAtFirstSelected();
    case 158:
      return ShowNorth();
    case 159:
      return SetCursorTooltipMode(cursorTooltipMode ? 0 : 1);
    case 160:
      if (IsSessionControlled()) {
        orderSession->QueueLocalCommand(&kSessionPauseMarker, 1);
        return;
      }
      PauseGame(sessionState->IsGamePaused() ? 0 : 1);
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
      return ToggleRecording(recordingState == 0 ? 1 : 0);
    case 170:
      if (down) return ToggleQuickRecording(1);
      if (recordingState != 0) ToggleQuickRecording(0);
      return;
    case 171:
      return RepeatRecording();
    case 172:
      return ExecuteRecording();
    case 149:
      // The alliances dialog comes with the diplomacy windows; the mask already refuses it.
      return;
    case 209:
      if (Masked(kMaskNoBar | kMaskNoMapButton)) return;
      InterfaceState ^= kStateMiniMapShown;
      return;
    case 210:
      if (Masked(kMaskNoBar | kMaskNoPanelButton)) return;
      InterfaceState ^= kStateObjectPanelShown;
      return;
    case 249:
      if (Masked(kMaskNoBar | kMaskNoModeSwitch)) return;
      SetAdvancedMode(advancedMode ? 0 : 1);
      return;
    case 208:
      return SelectSpecialHuman();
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
