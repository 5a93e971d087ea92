// The lobby's front end over the front end's screen switcher and message boxes.
#include "lobby/selection/lobby_front_end.h"

#include "frontend/player_profiles.h"
#include "hud/screen_switcher.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "net/online_lobby.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kLobbyMessageSkin = 58;
// The online screens' templates are those of sub-page 0xFF.
constexpr u32 kLobbySubPage = 0xFF00;

class CGameLobbyFront : public ILobbyFront {
 public:
  void ShowScreen(u32 kind) override { ShowFrontEndScreen(i32(kLobbySubPage | kind)); }
  bool EndActiveDialog(u32 kind) override {
    CDialog* dialog = ActiveLobbyDialog();
    if (dialog == nullptr) return false;
    dialog->EndDialog(i32(kLobbySubPage | kind));
    return true;
  }
  void ShowMessage(const CWideString& text) override {
    ShowMessageBox(text, 0, nullptr, nullptr, GetSkin(kLobbyMessageSkin), nullptr, 0);
  }
  // The profile keeps both in the clear in memory; only its file holds the password sealed.
  CWideString RememberedUserName() override { return PlayerProfile().onlineUserName.ToWide(); }
  CWideString RememberedPassword() override { return PlayerProfile().onlinePassword.ToWide(); }
};

// The provider page's way into the lobby; the room's chat and reports are not served yet.
class CGameOnlineLobby : public IOnlineLobby {
 public:
  i32 OpenOnlineLobby() override {
    // A window the user already has keeps its servers, lists and messages.
    if (ActiveLobbyWindow() == nullptr) {
      CLobbyWindow* window = new CLobbyWindow();
      SetActiveLobbyWindow(window);
      window->Release();
    }
    ShowFrontEndScreen(i32(kLobbySubPage | kLobbyScreenServerSelection));
    return 1;
  }
  bool IsConnected() override {
    const CLobbyWindow* window = ActiveLobbyWindow();
    return window != nullptr && window->loginState == 0 && window->socket != platform::kInvalidSocket;
  }
};

}  // namespace

void InstallLobbyFrontEnd() {
  static CGameLobbyFront front;
  static CGameOnlineLobby lobby;
  SetLobbyFront(&front);
  if (!onlineLobby.IsServed()) onlineLobby.Install(&lobby);
}
