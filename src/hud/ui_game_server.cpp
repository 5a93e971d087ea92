// The uiGame slot served from the interface manager's pause and state word, the game views and
// the session's game mode, and the chat entry closed for another dialog.
#include "hud/ui_game_server.h"

#include "gamedata/session_state.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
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
  // Every window of the game and of the front end is made of the skins, and the game reaches
  // them between builds of the interface (a new player becomes the mini-map's viewer, a message
  // goes to the status window's log, the money to the bar): they go with the skins, the mini-map
  // with the map's hold on it. The next build makes them anew.
  void ForgetSkinSet() override {
    EndMiniMapWindow();
    DestroyInterfaceWindows(0);
  }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudUiGameServices(CGameInterface* const& localInterface) {
  static CHudUiGame server(localInterface);
  uiGame.Install(&server);
}
