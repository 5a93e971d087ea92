// The uiGame slot served from the interface manager's pause and the session's game mode. The
// game views, the chat window and the interface options come with their windows.
#include "hud/ui_game_server.h"

#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "ui/ui_game.h"

namespace {

class CHudUiGame final : public IUiGame {
 public:
  explicit CHudUiGame(CGameInterface* const& slot) : slot_(slot) {}
  bool HasGameInterface() override { return slot_ != nullptr; }
  void PauseGame(i32 pause) override { ::PauseGame(pause); }
  bool IsGamePaused() override { return IsPauseShown(); }
  u32 GameMode() override { return u32(sessionState->GameMode()); }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

void RegisterHudUiGameServices(CGameInterface* const& localInterface) {
  static CHudUiGame server(localInterface);
  uiGame.Install(&server);
}
