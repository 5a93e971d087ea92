// The in-game menu's end of a game.
#include "frontend_screens/in_game_menu.h"

#include "core/translation.h"
#include "frontend_screens/front_end_boxes.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/options_dialog.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/briefing_dialog.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/status_text.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

i32 EndGameAnswer = -1;

namespace {

// The result that world 0's mission host holds (EndMission's value, 1 by default); 0 without.
i32 MissionResultOfWorldZero() {
  const CLevel* world = worlds[0];
  return world != nullptr && world->missionHost != nullptr ? world->missionHost->missionResult : 0;
}

i32 CarryOutEnd(i32 answer) {
  const i32 mode = sessionState->GameMode();
  if (mode == kGameModeSinglePlayer || mode == kGameModeMultiplayer) {
    i32 result = 0;
    if (answer == kBoxYes)
      sessionState->SendOnlineGameResult(0);
    else
      result = MissionResultOfWorldZero();
    const CGameInterface* local = LocalInterface();
    const i32 player = answer == kBoxYes ? (local != nullptr ? local->playerNumber : -1) : -1;
    frontEndGame->FinishMissionPlayers(result, player);
  }
  frontEndGame->ReturnToFrontEnd();
  return 1;
}

}  // namespace

i32 InGameMenuProc(CDialog* dialog, u32 message, u32 id, u32 param) {
  (void)dialog, (void)param;
  // In the editor the main menu's procedure asks and carries out its own end question.
  const bool inGame = sessionState->GameMode() != kGameModeEditor;
  // A forced end that the interface holds is carried out at once. The main window closed is
  // the person leaving, as a Yes to the end question; a script's EndGame is the mission ending
  // itself, won or lost, so it ends as a mission-result box's OK does: with the result the
  // mission holds, and nobody eliminated (a Yes would make every won duel read as a loss).
  // The OK of the mission-result box (Victory, Defeat) ends the game in the same way.
  if (message == kDialogTimer && inGame && EndGameAnswer == -1) {
    const i32 request = GetMissionResultState();
    if (request == kMissionEndedWithoutMessage) {
      SetMissionResultState(-1);
      EndGameAnswer = IsQuitRequestPending() ? kBoxYes : kBoxOk;
    } else if (request == kBoxOk) {
      SetMissionResultState(-1);
      EndGameAnswer = kBoxOk;
    }
  }
  if (message == kDialogTimer && EndGameAnswer != -1 && inGame) {
    const i32 answer = EndGameAnswer;
    EndGameAnswer = -1;
    if (answer == kBoxYes || answer == kBoxOk) return CarryOutEnd(answer);
    return 0;
  }
  // The question holds a single-player game still while it is open: the battle does not go on
  // behind it (the box never pauses the front end or a network game).
  if (message == kMenuCommandMessage && id == kMenuEndCommand && inGame) {
    ShowMessageBox(Translate("translateMenuEndMissionQuestion"), kYesNoButtonSet | kBoxSystemModal, nullptr,
                   &EndGameAnswer, nullptr,
                   nullptr, 0);
    return 1;
  }
  if (message == kMenuCommandMessage && id == kMenuOptionsCommand) {
    OpenOptionsDialog();
    return 1;
  }
  // The goals are the briefing's first page; the interface's own handler still sees the command.
  if (message == kMenuCommandMessage && id == kMenuGoalsCommand) ShowBriefing(0);
  return 0;
}
