// The interface's share of every game tick, on the logic thread after the players and worlds:
// the first tick's start-up, the re-pause after an order given while paused, the music, the
// command texts, the placement cursor, owner changes, and every 16 ticks the upkeep of the
// selections and groups, the dialogs and the money, clock and wind texts.
#include "hud/interface_tick.h"

#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "objects/object_services.h"
#include "players/player.h"
#include "ui/dialog.h"

namespace {

constexpr i32 kCountdownRestart = kInterfaceRefreshTicks - 1;
constexpr i32 kStatisticsScreenKind = 11;
constexpr i32 kDayTicks = 16384;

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
    // The player info exchange, the profile banners and the panels shown at the start come
    // with the session's info packets and the panels.
  }
  bool repause = false;
  if (repauseCountdown >= 0 && repauseCountdown-- == 0) {
    repauseCountdown = -1;
    repause = true;
    commandTextCountdown = 0;
    panelRefreshCountdown = 0;
    placementCursor.RestartTick();
  }
  if (player) {
    musicPlayer.Update(CurrentGameTick(), playerSession->TickRate());
    if (commandTextCountdown-- <= 0) {
      commandTextCountdown = kCountdownRestart;
      RefreshCommandList();
    }
    placementCursor.Tick();
    if (ownerChangePending) {
      ApplyOwnerChanges();
      ownerChangePending = 0;
      ownerChangeWorlds = 0;
    }
    if (panelRefreshCountdown-- <= 0) {
      panelRefreshCountdown = kCountdownRestart;
      ValidateSelections();
      MaintainGroups();
      if (allianceOfferDelay > 0) --allianceOfferDelay;
      if (openDialog && !openDialog->IsOpen()) {
        openDialog->Release();
        openDialog = nullptr;
      }
      UpdateMoneyDisplay();
      UpdateClockAndWind();
    }
  }
  if (repause && !(InterfaceState & kStateOrderKeepsRunning)) PauseGame(1);
}

void CGameInterface::UpdateMoneyDisplay() {
  static const CWideString format = Translate("translateMoneyDisplayFormat");
  if (shownMoney[0] == player->money && shownMoney[1] == player->bankCapacity) return;
  shownMoney[0] = player->money;
  shownMoney[1] = player->bankCapacity;
  FormatString(MoneyText(), format.Text(), shownMoney[0], shownMoney[1]);
  // The interface bar's money field shows the text once the bar exists, unless the campaign
  // gave that field to a script text.
}

void CGameInterface::UpdateClockAndWind() {
  const i32 t = i32(CurrentGameTick() & (kDayTicks - 1));
  const i32 minutes = t * 1440 / (kDayTicks - 1);
  const i32 hour = minutes / 60, minute = minutes % 60;
  if (hour != shownClock[0] || minute / 10 != shownClock[1] / 10) {
    shownClock[0] = u8(hour);
    shownClock[1] = u8(ShowClock ? minute / 10 * 10 : minute);
  }
  const CLevel* level = player ? player->world : nullptr;
  if (level && (level->wind[0] != shownWind[0] || level->wind[1] != shownWind[1])) {
    shownWind[0] = level->wind[0];
    shownWind[1] = level->wind[1];
  }
}
