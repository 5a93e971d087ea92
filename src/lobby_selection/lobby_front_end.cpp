// The lobby's front end over the front end's screen switcher and message boxes.
#include "lobby_selection/lobby_front_end.h"

#include <cstdlib>
#include <cstring>

#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "hud/interface_manager.h"
#include "hud/screen_switcher.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_reports.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/ladder_pages.h"
#include "lobby_selection/lobby_chat.h"
#include "lobby_selection/lobby_screen.h"
#include "lobby_selection/server_selection.h"
#include "lobby_selection/user_info_page.h"
#include "net/online_lobby.h"
#include "net_setup_screens/lobby_games.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kLobbyMessageSkin = 58;
// The online screens' templates are those of sub-page 0xFF.
constexpr u32 kLobbySubPage = 0xFF00;
constexpr i32 kLobbyCountersLine = 1393;
constexpr i32 kLobbyPageSkin = 71;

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
  void ShowLadder() override {
    CDialog* page = new CDialog;
    if (page->LoadFromResource("#15538", GetSkin(kLobbyPageSkin)) != 0 && page->Run(&LadderDialogProc, 0, 1, 0) == 1)
      WriteTraceLog("Ladder page shown\n");
    // The window stack keeps a running dialog until it ends.
    page->Release();
  }
  void ShowUserInfo() override {
    CDialog* page = new CDialog;
    if (page->LoadFromResource("#15533", GetSkin(kLobbyPageSkin)) != 0) page->Run(&UserInfoDialogProc, 0, 1, 0);
    page->Release();
  }
  void AddChatLine(const CWideString& text) override { AddLobbyChatLine(text.Text()); }
  void ListRowAdded(i32 list, const CWideString& name, u32 flag) override { AddLobbyListRow(list, name, flag); }
  void ListRowRemoved(i32 list, const CWideString& name) override { RemoveLobbyListRow(list, name); }
  void ListEmptied(i32 list) override { EmptyLobbyListRows(list); }
  bool IsOnlineScreenOpen() override { return ActiveLobbyDialog() != nullptr; }
  bool SetCountersText(const CWideString& text) override {
    CDialog* dialog = ActiveLobbyDialog();
    if (dialog == nullptr) return false;
    if (CControl* line = dynamic_cast<CControl*>(dialog->GetItem(kLobbyCountersLine))) line->SetText(text);
    return true;
  }
  // The modes below the front end's are a game's or the editor's.
  u32 GameMode() override {
    const i32 mode = GetInterfaceMode();
    return mode >= 0 && mode < i32(kLobbyFrontEndMode) ? u32(mode) : kLobbyFrontEndMode;
  }
  // The game room takes the place of the online screen.
  i32 HostLobbyGame() override {
    ReleaseActiveLobbyDialog();
    return ::HostLobbyGame();
  }
  i32 JoinLobbyGame(u32 hostAddress) override { return ::JoinLobbyGame(hostAddress); }
  // The profile keeps both in the clear in memory; only its file holds the password sealed.
  CWideString RememberedUserName() override { return PlayerProfile().onlineUserName.ToWide(); }
  CWideString RememberedPassword() override { return PlayerProfile().onlinePassword.ToWide(); }
};

// The provider page's way into the lobby, and the lobby games' reports.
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
  i32 ReturnToLobbyChannel() override { return ::ReturnToLobbyChannel(); }
  i32 AddLobbyChatLine(const CWideString& line) override { return ::AddLobbyChatLine(line.Text()); }
  void SetLobbyChatTarget(CListBox* list) override { ::SetLobbyChatTarget(list); }
  i32 SendLobbyCommandLine(const CWideString& line) override { return ::SendLobbyCommandLine(line); }
  i32 AnnounceHostedGame() override { return ::AnnounceHostedGame(); }
  i32 StartHostedGameReport() override { return ::StartHostedGameReport(); }
  i32 SendOnlineGameResult(i32 result) override { return ::SendOnlineGameResult(result); }
  bool IsInChannel() override { return IsLobbyInChannel(); }
  bool IsConnected() override {
    const CLobbyWindow* window = ActiveLobbyWindow();
    return window != nullptr && window->loginState == 0 && window->socket != platform::kInvalidSocket;
  }
};

// The client's own lines (connecting, the handshake's steps) in the game's trace log; none of
// them carries a password. The socket's notes of each send and receive event come many times a
// second while the lobby is open and would bury those steps: they stay out.
void TraceLobbyClient(const char* text) {
  if (std::strncmp(text, "PVClient : WM_", 14) == 0) return;
  const size_t length = std::strlen(text);
  WriteTraceLog(length > 0 && text[length - 1] == '\n' ? "%s" : "%s\n", text);
}

// The servers' port, unless ORVANTA_LOBBY_PORT names another: a lobby server of our own
// started for the demo listens on whatever port was free.
u16 LobbyPortFromEnvironment() {
  const char* text = std::getenv("ORVANTA_LOBBY_PORT");
  if (text == nullptr || *text == 0) return kLobbyServerPort;
  const u16 port = LobbyPortFromText(text);
  if (port == 0) {
    WriteTraceLog("ORVANTA_LOBBY_PORT is not a port: %.16s\n", text);
    return kLobbyServerPort;
  }
  return port;
}

}  // namespace

u16 LobbyPortFromText(const char* text) {
  u32 port = 0;
  i32 digits = 0;
  for (const char* c = text; *c != 0; ++c, ++digits) {
    if (*c < '0' || *c > '9' || digits == 5) return 0;
    port = port * 10 + u32(*c - '0');
  }
  return port <= 65535 ? u16(port) : 0;
}

void InstallLobbyFrontEnd() {
  static CGameLobbyFront front;
  static CGameOnlineLobby lobby;
  SetLobbyFront(&front);
  SetLobbyTraceSink(&TraceLobbyClient);
  lobbyServerPort = LobbyPortFromEnvironment();
  if (!onlineLobby.IsServed()) onlineLobby.Install(&lobby);
}
