// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's two command tables: its console's words, whose text goes to every client
// logged in, and a client's words, each answered by its own handler or refused as unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/served_lobby_client.h"

namespace {

// The client's line whose answer ends what a step sent: a small line the server holds back
// goes out with that answer, as it does to a real client that goes on talking.
constexpr char kProbe[] = "/ladderm";

std::vector<u8> ClientLineBytes(const std::string& line) {
  std::vector<u8> bytes(line.begin(), line.end());
  bytes.push_back(0);
  return bytes;
}

// What the client received after the first `seen` lines, up to the probe's answer; the
// count of lines seen, with that answer, goes to `seen`.
std::vector<std::string> LinesBeforeProbe(lobby_server::Server& server, served_lobby::Client& client,
                                          size_t& seen) {
  client.Send(server, ClientLineBytes(kProbe));
  const std::vector<std::string> lines = client.LinesAfter(2);
  std::vector<std::string> added;
  for (size_t i = seen; i < lines.size(); ++i) {
    if (lines[i].rfind(std::string(kProbe) + " ", 0) == 0) {
      seen = i + 1;
      return added;
    }
    added.push_back(lines[i]);
  }
  ADD_FAILURE() << "no answer to the probe";
  seen = lines.size();
  return added;
}

// A server on a port of its own with one open account.
lobby_server::Options OneAccount() {
  lobby_server::Options options;
  options.port = 0;
  options.accounts = {"Ann"};
  return options;
}

class LobbyServerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen()) << server.Error();
    ASSERT_TRUE(served_lobby::GoodClientLogsIn(server, "Ann", client));
    LinesBeforeProbe(server, client, seen);
  }

  lobby_server::Server server{OneAccount()};
  served_lobby::Client client;
  size_t seen = 0;
};

TEST_F(LobbyServerCommands, ConsoleWordsSendTheirTextToEveryClientAndOthersAreRefused) {
  const struct Case {
    const char* line;
    bool taken;
    const char* sent;  // the line every client receives, when taken
  } cases[] = {
      {"admin the server stops at noon", true, "/admin the server stops at noon"},
      {"info a \"quoted\" 100%", true, "/info \"a %22quoted%22 100%25\""},
      {"admin ", true, "/admin "},
      {"admin", false, ""},
      {"administer now", false, ""},
      {"info", false, ""},
      {"Admin now", false, ""},
      {"shutdown", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(server.ConsoleLine(c.line), c.taken);
    const std::vector<std::string> added = LinesBeforeProbe(server, client, seen);
    if (c.taken) {
      EXPECT_EQ(added, std::vector<std::string>{c.sent});
    } else {
      EXPECT_TRUE(added.empty()) << "a refused line sends nothing: " << added.front();
    }
  }
}

TEST_F(LobbyServerCommands, ClientWordsReachTheirHandlersAndAnUnknownOneIsRefused) {
  const struct Case {
    const char* line;
    const char* answer;  // how the answer begins
  } cases[] = {
      {"/join \"bad name with blanks\"", "/error invalidChannelName"},
      {"/msg \"Nobody\" \"hi\"", "/error notExist Nobody"},
      {"/ladderw", "/ladderw"},
      {"/nosuch 1 2", "/error notExist /nosuch"},
      {"/JOIN \"Lobby\"", "/error notExist /JOIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(client.Send(server, ClientLineBytes(c.line)));
    const std::vector<std::string> added = LinesBeforeProbe(server, client, seen);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front().rfind(c.answer, 0), 0u) << added.front();
  }
}

}  // namespace
