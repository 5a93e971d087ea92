// The uiGame slot served from the interface manager's pause and state word, the game views and
// the session's game mode, and the chat entry closed for another dialog.
#include "hud/ui_game_server.h"

#include "gamedata/session_state.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/minimap_window.h"
#include "hud/side_panels.h"
#include "ui/ui_game.h"

namespace {

class CHudUiGame final : public IUiGame {
 public:
  explicit CHudUiGame(CGameInterface* const& slot) : slot_(slot) {}
  bool HasGameInterface() override { return slot_ != nullptr; }
  void PauseGame(i32 pause) override { ::PauseGame(pause); }
  bool IsGamePaused() override { return IsPauseShown(); }
  u32 GameMode() override { return u32(sessionState->GameMode()); }
  u32 TickCounter() override { return sessionState->GameTick(); }
  void HideGameViews(i32 hide) override { ::HideGameViews(hide); }
  u32 InterfaceOptions() override { return InterfaceState; }
  void CloseChatWindow() override { CloseChatEntryOnDialog(); }
  // The mini-map is the window the game reaches between builds of the interface (each new
  // player becomes its viewer and lays it out): it goes with the skins.
  void ForgetSkinSet() override { EndMiniMapWindow(); }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudUiGameServices(CGameInterface* const& localInterface) {
  static CHudUiGame server(localInterface);
  uiGame.Install(&server);
}
