// The interface's commands that open a front-end window over the game: the save and load
// dialogs, the change of unit script and the statistics screen during a game. The window
// opened becomes OpenDialog; one that cannot be made leaves OpenDialog empty.
#include "frontend/front_end_state.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "ui/dialog.h"

bool CGameInterface::IsDialogOpen() const { return openDialog && openDialog->IsOpen(); }

void CGameInterface::ReleaseOpenDialog() {
  HideCursorTooltip();
  if (openDialog) openDialog->Release();
  openDialog = nullptr;
}

void CGameInterface::OpenSaveLoadDialog(i32 mode) {
  if (IsSessionControlled() || IsDialogOpen()) return;
  ReleaseOpenDialog();
  openDialog = frontEndScreens->CreateSaveLoadDialog(mode, -1, nullptr);
}

void CGameInterface::OpenChangeScriptDialog() {
  // A network game changes scripts only once every peer's player info has arrived.
  if (IsSessionControlled() && !bannerExchangeComplete) return;
  if (IsDialogOpen() || !IsOwnUnitSelected()) return;
  ReleaseOpenDialog();
  openDialog = frontEndScreens->OpenChangeScriptDialog();
}

void CGameInterface::ShowStatisticsDuringGame() {
  CGameInterface* shown = LocalInterface();
  if (!shown) {
    // Nobody keeps the screen but the window stack.
    if (CDialog* screen = frontEndScreens->ShowStatisticsScreen(1)) screen->Release();
    return;
  }
  // Ending the window takes it off the window stack as well as closing it.
  if (shown->IsDialogOpen()) shown->openDialog->EndDialog(-1);
  shown->ReleaseOpenDialog();
  shown->openDialog = frontEndScreens->ShowStatisticsScreen(1);
}
