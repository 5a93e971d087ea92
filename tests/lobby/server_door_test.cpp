// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's door: connections from one address are capped, and a connection that
// does not log in is closed after its time-out; each on raw sockets of 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "lobby_fixture.h"
#include "support/lobby_block_bytes.h"

namespace {

int DoorSocketTo(u16 port, u32 fromIp) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(fromIp);
  bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True once the server has closed the socket; the time is only a guard.
bool DoorClosedBy(int fd, int guardMs) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, guardMs) <= 0) return false;
  char byte = 0;
  return recv(fd, &byte, 1, 0) <= 0;
}

// Still open: nothing to read and no hang-up after the server has served its next rounds.
bool DoorStillOpen(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 200) == 0;
}

TEST(LobbyServerDoor, OneAddressAndAllTogetherGetTheirCaps) {
  struct Case {
    const char* name;
    u32 perAddress;
    u32 total;
    u32 extraFrom;   // the address of the connection past the cap
    u32 stillFrom;   // an address that still gets in, 0 for none
  } cases[] = {
      {"one address", 3, 64, 0x7F000001, 0x7F000002},
      {"all together", 8, 3, 0x7F000002, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LobbyFiles files;
    lobby_server::Options options;
    options.maxConnectionsPerAddress = c.perAddress;
    options.maxConnections = c.total;
    ServerThread server(options);
    ASSERT_TRUE(server.listening);
    std::vector<int> kept;
    for (int i = 0; i < 3; ++i) kept.push_back(DoorSocketTo(server.Port(), 0x7F000001));
    for (int fd : kept) ASSERT_GE(fd, 0);
    const int extra = DoorSocketTo(server.Port(), c.extraFrom);
    ASSERT_GE(extra, 0);
    EXPECT_TRUE(DoorClosedBy(extra, 10000));
    if (c.stillFrom) {
      const int other = DoorSocketTo(server.Port(), c.stillFrom);
      ASSERT_GE(other, 0);
      EXPECT_TRUE(DoorStillOpen(other));
      close(other);
    }
    for (int fd : kept) EXPECT_TRUE(DoorStillOpen(fd));
    for (int fd : kept) close(fd);
    close(extra);
  }
}

TEST(LobbyServerDoor, AConnectionThatNeverLogsInIsClosedAfterItsTimeOut) {
  LobbyFiles files;
  lobby_server::Options options;
  options.loginTimeoutMs = 300;
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  struct Case {
    const char* name;
    std::vector<u8> sent;
  } cases[] = {
      {"silent", {}},
      {"half a frame", {0x40, 0, 0}},
  };
  for (const Case& c : cases) {
    const int fd = DoorSocketTo(server.Port(), 0x7F000001);
    ASSERT_GE(fd, 0) << c.name;
    if (!c.sent.empty()) send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(DoorClosedBy(fd, 20000)) << c.name;
    close(fd);
  }
  bool traced = false;
  for (const std::string& line : server.Output()) traced |= line.find("no login in time") != std::string::npos;
  EXPECT_TRUE(traced);
}

// 500 connections that never log in, held open at once: those from other addresses fill
// their own caps and leave the good client's way free, so it logs in before any of them has
// timed out; those from the good client's own address fill its cap, are turned away past it,
// and time out, after which it logs in.
TEST(LobbyServerDoor, FiveHundredIdleConnectionsLockNoGoodClientOut) {
  constexpr int kIdle = 500;
  struct Case {
    const char* name;
    u32 firstAddress;  // the idle connections take eight each from here on
    bool fromClientAddress;
  } cases[] = {
      {"from other addresses", 0x7F000101, false},
      {"from the good client's address", 0x7F000001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lobby_test::Watchdog watchdog(60000);
    LobbyFiles files;
    files.Start();
    lobby_server::Options options;
    options.accounts = {"Ann"};
    // The time-out is the whole story for the own-address case; the other case ends long before.
    options.loginTimeoutMs = c.fromClientAddress ? 1000 : 30000;
    ServerThread server(options);
    ASSERT_TRUE(server.listening);
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
      const u32 from = c.fromClientAddress ? c.firstAddress : c.firstAddress + u32(i / 8);
      idle.push_back(DoorSocketTo(server.Port(), from));
      ASSERT_GE(idle.back(), 0) << i;
    }
    const auto count = [&](const char* text) {
      size_t n = 0;
      for (const std::string& line : server.Output()) n += line.find(text) != std::string::npos;
      return n;
    };
    const size_t held = c.fromClientAddress ? options.maxConnectionsPerAddress : size_t(kIdle);
    const auto refused = [&] { return count("clients from one address already"); };
    EXPECT_TRUE(lobby_test::PumpUntil(
        [&] { return count(" connected from ") == held && refused() == size_t(kIdle) - held; }, 20000))
        << count(" connected from ") << " held, " << refused() << " refused";
    if (c.fromClientAddress) {
      EXPECT_TRUE(lobby_test::PumpUntil([&] { return count("no login in time") == held; }, 20000));
    }
    CRecordingClient client;
    ConnectTo(client, server.Port(), u"Ann", u"");
    EXPECT_TRUE(lobby_test::PumpUntil([&] { return client.Has("OnLoginResult(0,"); }, 20000))
        << ::testing::PrintToString(client.events);
    if (!c.fromClientAddress) {
      EXPECT_EQ(count("no login in time"), 0u);
    }
    for (int fd : idle) close(fd);
  }
}

// Wrong passwords from one address: the workers check only so many a second for it, and the
// connection past them is dropped; the checks under the limit are answered.
TEST(LobbyServerDoor, OneAddressGetsOnlyItsShareOfPasswordChecks) {
  LobbyFiles files;
  files.Start();
  lobby_server::Options options;
  options.accounts = {"Ann:right-4417"};
  options.passwordChecksPerAddress = 3;
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  const std::vector<u8> info = testing_support::LobbyFrame({'w', 'r', 'o', 'n', 'g'});
  const std::vector<u8> login = testing_support::LobbyFrame(
      testing_support::LobbyDeflate(testing_support::HandshakeLoginBytes("Ann", "wrong", {})));
  std::vector<int> sockets;
  for (int i = 0; i < 5; ++i) {
    const int fd = DoorSocketTo(server.Port(), 0x7F000001);
    ASSERT_GE(fd, 0);
    send(fd, info.data(), info.size(), MSG_NOSIGNAL);
    send(fd, login.data(), login.size(), MSG_NOSIGNAL);
    sockets.push_back(fd);
  }
  const auto count = [&](const char* text) {
    size_t n = 0;
    for (const std::string& line : server.Output()) n += line.find(text) != std::string::npos;
    return n;
  };
  EXPECT_TRUE(lobby_test::PumpUntil(
      [&] { return count("login Ann refused") == 3 && count("too many password checks") == 2; }, 20000))
      << count("login Ann refused") << " " << count("too many password checks");
  for (int fd : sockets) close(fd);
}

// A logged-in client that sends and never reads: what the server would queue for it passes the
// cap, and the server drops it rather than grow.
TEST(LobbyServerDoor, AClientThatNeverReadsIsDroppedAtTheQueueCap) {
  LobbyFiles files;
  files.Start();
  lobby_server::Options options;
  options.accounts = {"Quiet"};
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(server.Port());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const auto sendAll = [&](const std::vector<u8>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      at += size_t(sent);
    }
    return true;
  };
  ASSERT_TRUE(sendAll(testing_support::LobbyFrame({'q', 'u', 'i', 'e', 't'})));
  ASSERT_TRUE(sendAll(testing_support::LobbyFrame(
      testing_support::LobbyDeflate(testing_support::HandshakeLoginBytes("Quiet", "", {})))));
  // Each line makes the server answer twice with its 4000 bytes of text.
  std::string line = "/msg \"Quiet\" \"" + std::string(4000, 'x') + "\"";
  std::vector<u8> request(line.begin(), line.end());
  request.push_back(0);
  const auto dropped = [&] {
    for (const std::string& printed : server.Output())
      if (printed.find("does not read its lines, dropped") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 4000 && !dropped(); ++i)
    if (!sendAll(request)) break;
  EXPECT_TRUE(lobby_test::PumpUntil(dropped, 20000));
  close(fd);
}

}  // namespace
