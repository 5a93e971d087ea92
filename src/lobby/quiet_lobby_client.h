// A lobby client that takes every event and does nothing with it (each answers 1), for tools
// and checks that care about a few events only and override those.
#pragma once

#include "lobby/lobby_client.h"

// Overrides the base's events with bodies that drop their arguments and return 1, while the
// connection, the queues and the line parsing stay those of PVClient, so fields such as serverHost
// and channelName are still filled in before the event that reports them.
class CQuietLobbyClient : public PVClient {
 public:
  using PVClient::PVClient;

  i32 OnLoginResult(i32, const char16_t*) override { return 1; }
  // The socket window procedure hands this return value back as the result of its message.
  i32 OnConnectFailed(i32) override { return 1; }
  i32 OnServerDisconnect(i32, const char16_t*) override { return 1; }
  // When the server closes the socket, OnSocketEvent raises this without calling Disconnect first;
  // CloseForFault has already disconnected by the time it does.
  i32 OnConnectionClosed(i32) override { return 1; }
  i32 OnChannelText(const char16_t*, const char16_t*) override { return 1; }
  i32 OnPrivateMessage(const char16_t*, const char16_t*, i32) override { return 1; }
  i32 OnAdminMessage(const char16_t*) override { return 1; }
  i32 OnServerInfo(const char16_t*) override { return 1; }
  i32 OnChannelAdded(const char16_t*) override { return 1; }
  i32 OnGameAdded(const char16_t*) override { return 1; }
  i32 OnUserEntered(const char16_t*, const char16_t*, u32) override { return 1; }
  i32 OnUserLeft(const char16_t*, const char16_t*) override { return 1; }
  i32 OnChannelRemoved(const char16_t*) override { return 1; }
  i32 OnGameRemoved(const char16_t*) override { return 1; }
  i32 OnChannelJoined(const char16_t*) override { return 1; }
  i32 OnLadderReceived() override { return 1; }
  i32 OnHostGameResult(i32) override { return 1; }
  i32 OnJoinGameResult(i32) override { return 1; }
  i32 OnReserved1(i32) override { return 1; }
  i32 OnReserved2(i32) override { return 1; }
  i32 OnWhoisResult(i32) override { return 1; }
  i32 OnServerStatistics(u32, u32, u32, u32, u32, u32, u32, u32, u32) override { return 1; }
};
