// SPDX-License-Identifier: GPL-3.0-or-later
// Accounts clients create on our lobby server: names the accounts file and the lines cannot
// hold back are refused, and one address makes only so many accounts within the window.
#include <gtest/gtest.h>

#include <string>

#include "lobby_fixture.h"

namespace {

using lobby_test::ConnectTo;
using lobby_test::CRecordingClient;
using lobby_test::LobbyFiles;
using lobby_test::PumpUntil;
using lobby_test::ServerThread;

TEST(LobbyServerAccounts, AccountNamesAreCheckedByteForByte) {
  struct Case {
    std::string name;
    bool taken;
  } cases[] = {
      {"Ann", true},
      {"Bj\xF6rn", true},
      {std::string(lobby_server::kMaxAccountName, 'a'), true},
      {std::string(lobby_server::kMaxAccountName + 1, 'a'), false},
      {std::string(60000, 'a'), false},
      {"", false},
      {"Ann Bob", false},
      {std::string("A\0b", 3), false},
      {"A\tb", false},
      {"A\"b", false},
      {"A\x7F", false},
      {"A\x81", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lobby_server::IsAccountName(c.name), c.taken) << c.name.size();
}

// A name the server takes no account for says so, not that the account exists already: the
// player's next try is another name, not another password.
TEST(LobbyServerAccounts, ARefusedNameIsToldApartFromATakenOne) {
  LobbyFiles files;
  files.Start();
  ServerThread server(lobby_server::Options{});
  ASSERT_TRUE(server.listening);
  struct Case {
    const char16_t* name;
    const char* answer;
  } cases[] = {
      {u"Anna Vane", "OnLoginResult(3, translateAccountNameRefused)"},
      {u"A\"b", "OnLoginResult(3, translateAccountNameRefused)"},
      {u"Annabel", "OnLoginResult(0, Welcome to the demo lobby)"},
      {u"Annabel", "OnLoginResult(3, translateAccountExists)"},
  };
  for (const Case& c : cases) {
    CRecordingClient client;
    ConnectTo(client, server.Port(), c.name, u"");
    ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
    client.CreateAccount(c.name, u"pw", u"", 0, u"", 0, 0, u"");
    ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }));
    EXPECT_EQ(client.events[1], c.answer);
  }
}

TEST(LobbyServerAccounts, OneAddressCreatesOnlyItsShareOfAccounts) {
  LobbyFiles files;
  files.Start();
  lobby_server::Options options;
  options.accountsPerAddress = 3;
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  for (int i = 0; i < 5; ++i) {
    const std::u16string name = u"New" + std::u16string(1, char16_t(u'0' + i));
    CRecordingClient client;
    ConnectTo(client, server.Port(), name.c_str(), u"");
    ASSERT_TRUE(PumpUntil([&] { return !client.events.empty(); }));
    client.CreateAccount(name.c_str(), u"pw", u"", 0, u"", 0, 0, u"");
    ASSERT_TRUE(PumpUntil([&] { return client.events.size() == 2; }));
    EXPECT_EQ(client.events[1], i < 3 ? "OnLoginResult(0, Welcome to the demo lobby)"
                                      : "OnLoginResult(3, translateAccountExists)")
        << i;
  }
  size_t refused = 0;
  for (const std::string& line : server.Output()) refused += line.find("too many from one address") != std::string::npos;
  EXPECT_EQ(refused, 2u);
}

}  // namespace
