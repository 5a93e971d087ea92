// The restart question: its text for the kind of game, the box, and its answer.
#include "hud/game_interface_restart_question.h"

#include "core/translation.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "ui/message_box.h"

namespace {

// Asks whether to restart and acts once the box reports back. ConfirmRestart opens the box with
// RestartConfirmProc, which stores button values in restartAnswer, reads them on message 2 and
// passes every message on to MessageBoxProc.
constexpr u32 kYesNoSystemModal = 0x4 | kBoxSystemModal;

// Starts as No, so a box that ends without a button pressed restarts nothing.
i32 restartAnswer = kBoxNo;

const char* RestartQuestionKey() {
  const i32 mode = sessionState->GameMode();
  if (mode == kGameModeSinglePlayer || (mode == kGameModeCampaign && interfaceShell->IsCampaignTag17()))
    return "translateRestartGameSingleMessage";
  // Reached only by the remaining modes, where a missing world 0 selects the base text.
  if (!worlds[0]) return "translateRestartBaseMessage";
  return "translateRestartMissionMessage";
}

}  // namespace

i32 RestartConfirmProc(CDialog* dialog, u32 message, u32 value, u32 extra) {
  if (message == kDialogCommand) {
    restartAnswer = i32(value);
  } else if (message == 1) {
    restartAnswer = kBoxNo;
  } else if (message == 2 && restartAnswer == kBoxYes) {
    // Reset before the restart, so a repeated message 2 cannot start it twice.
    restartAnswer = kBoxNo;
    if (LocalInterface()) interfaceShell->RestartMission();
  }
  return MessageBoxProc(dialog, message, value, extra);
}

i32 GetRestartAnswer() { return restartAnswer; }

CDialog* CGameInterface::ConfirmRestart() {
  if (IsSessionControlled()) return nullptr;
  return ShowMessageBox(Translate(RestartQuestionKey()), kYesNoSystemModal, RestartConfirmProc, nullptr, nullptr,
                        nullptr, 0);
}
