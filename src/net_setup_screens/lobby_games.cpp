// Hosting and joining the games of the online lobby.
#include "net_setup_screens/lobby_games.h"

#include <cstdio>

#include "frontend/player_profiles.h"
#include "net/net_session.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/connecting_dialog.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/setup_pages.h"

namespace {

// The first TCP/IP provider selected, after starting the session module when it is not
// running: a closed session keeps the provider list it had, which alone would not tell.
bool SelectTcpIp(CNetSession& net) {
  if (net.netServiceProviders.empty() || !net.netSessionLock.Exists()) StartNetSession(1, 0);
  for (u32 i = 0; i < net.netServiceProviders.size(); ++i) {
    if (net.netServiceProviders[i].guid != platform::kTcpIpProvider) continue;
    return SelectServiceProvider(i, net) == platform::kPeerOk;
  }
  return false;
}

// The player's name in a lobby game: the profile's lobby account, through the code page.
CWideString LobbyAccountName() { return PlayerProfile().onlineUserName.ToWide(); }

bool IsUnicastHost(u32 address) {
  const u32 firstOctet = address & 0xFF;
  return address != 0 && address != 0xFFFFFFFFu && (firstOctet < 224 || firstOctet > 239);
}

void PrepareSession() {
  InstallSessionCallbacks(false);
  ChooseApplicationGuid();
}

}  // namespace

CWideString LobbyHostText(u32 address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                (address >> 16) & 0xFF, address >> 24);
  return CNarrowString(text).ToWide();
}

i32 HostLobbyGame() {
  SetupState = kSetupLobbyGame | kSetupHostRoom;
  CNetSession& net = NetSession();
  if (!SelectTcpIp(net)) return 0;
  ResetRoomState();
  CNetSessionLockHold hold(net);
  PrepareSession();
  if (!HostSession(kLobbySessionName, LobbyAccountName().Text(), u"", kLobbyGamePort, net)) {
    ReleaseHostAddress(net);
    return 0;
  }
  FoundSessionList().RemoveAll();
  ShowSetupScreen(kHostRoomScreen);
  return 1;
}

i32 JoinLobbyGame(u32 address) {
  SetupState = kSetupLobbyGame | kSetupJoinRoom;
  if (!IsUnicastHost(address)) return 0;
  CNetSession& net = NetSession();
  if (!SelectTcpIp(net)) return 0;
  const CWideString host = LobbyHostText(address);
  CNetSessionLockHold hold(net);
  PrepareSession();
  if (!SetJoinAddress(host.Text(), kLobbyGamePort, LobbyAccountName().Text(), u"", 1, net)) return 0;
  if (!StartHostEnumeration(net)) {
    ReleaseHostAddress(net);
    return 1;
  }
  OpenConnectingDialog();
  return 1;
}
