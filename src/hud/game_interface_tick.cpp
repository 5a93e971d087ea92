// The interface's share of every game tick, on the logic thread after the players and worlds:
// the first tick's start-up, the re-pause after an order given while paused, the music, the
// command texts, the placement cursor, owner changes, and every 16 ticks the upkeep of the
// selections and groups, the dialogs and the money, clock and wind texts.
#include "hud/panel/command_popup.h"
#include "hud/game_interface_tick.h"

#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "hud/panel/main_command_panel.h"
#include "hud/player_info.h"
#include "hud/side_panels.h"
#include "hud/game_interface_status_displays.h"
#include "hud/tabs/tab_bar.h"
#include "objects/object_services.h"
#include "players/player.h"
#include "ui/dialog.h"

namespace {

constexpr i32 kCountdownRestart = kInterfaceRefreshTicks - 1;
constexpr i32 kStatisticsScreenKind = 11;

CWideString& MoneyText() {
  static CWideString text;
  return text;
}

}  // namespace

const CWideString& ShownMoneyText() { return MoneyText(); }

void CGameInterface::Tick(u32) {
  if (sessionState->IsGamePaused() && openDialog && openDialog->IsOpen() &&
      openDialog->GetWindowKind() == kStatisticsScreenKind)
    return;
  if (firstTickPending) {
    firstTickPending = 0;
    // A network game trades the banners with the player info; a game of one's own takes the
    // profile's at once.
    if (IsSessionControlled()) SendPlayerInfo();
    else ApplyProfileBanners(playerNumber);
    ShowMiniMapPanel(ShowMiniMapAtStart);
    ShowObjectPanel(ShowObjectPanelAtStart);
  }
  bool repause = false;
  if (repauseCountdown >= 0 && repauseCountdown-- == 0) {
    repauseCountdown = -1;
    repause = true;
    commandTextCountdown = 0;
    panelRefreshCountdown = 0;
    placementCursor.ForceTick();
  }
  if (player) {
    musicPlayer.Update(CurrentGameTick(), playerSession->TickRate());
    if (commandTextCountdown-- <= 0) {
      commandTextCountdown = kCountdownRestart;
      RefreshCommandList();
    }
    if (tabBarRefreshPending) {
      tabBarRefreshPending = 0;
      if (CTabBar* bar = GetTabBar()) bar->ForceRefresh();
    }
    placementCursor.Tick();
    RefreshCommandPopup();
    if (ownerChangePending) {
      ApplyOwnerChanges();
      ownerChangePending = 0;
      ownerChangeWorlds = 0;
    }
    if (panelRefreshCountdown-- <= 0) {
      panelRefreshCountdown = kCountdownRestart;
      ValidateSelections();
      MaintainGroups();
      TickDiplomacyDialogs();
      UpdateMoneyDisplay();
      UpdateClockAndWind();
      if (CMainCommandPanel* panel = ObjectCommandPanel()) panel->Refresh();
      if (CTabBar* bar = GetTabBar()) bar->Tick();
    }
  }
  if (repause && !(InterfaceState & kStateOrderKeepsRunning)) PauseGame(1);
}

void CGameInterface::UpdateMoneyDisplay() {
  // The capacity is the total of the player's stores.
  if (shownMoney[0] == player->GetMoney() && shownMoney[1] == player->GetMoneyCapacity()) return;
  shownMoney[0] = player->GetMoney();
  shownMoney[1] = player->GetMoneyCapacity();
  MoneyText() = FormatMoneyText(shownMoney[0], shownMoney[1]);
  ShowMoneyText(MoneyText());
}
