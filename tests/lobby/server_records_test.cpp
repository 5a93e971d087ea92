// SPDX-License-Identifier: GPL-3.0-or-later
// Ladders and user records of the lobby server's files as long as an operator may make them:
// each answer stays a line the game's client takes (it closes the connection on a longer one),
// holding the rows and entries that fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_client.h"
#include "support/served_lobby_client.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

std::string WhoisEntry() {
  std::string entry = "1 37257.5";
  for (int i = 0; i < 35; ++i) entry += " 4000000000";
  return entry;
}

TEST(LobbyServerRecords, LongLaddersAndRecordsComeAsLinesAClientTakes) {
  const struct Case {
    const char* what;
    std::string ladders;
    std::string whois;
    std::string asked;
    std::string answer;  // how the answer begins
  } cases[] = {
      {"4,000 ladder rows", Repeated("weekly Player_with_a_long_name 37257.5 9999 9999 9999 99999 9\n", 4000), "",
       "/ladderw", "/ladderw 2 \"Player_with_a_long_name\""},
      {"a record of 1,000 entries", "", "Ann\ta@b\there\t30\t1\ttext\t" + Repeated(WhoisEntry() + "\t", 1000) + "\n",
       "/whois Ann", "/whois \"Ann\" 0 0 \"\" \"a@b\" 0 \"here\" 30 1 \"text\" 1 37257.5"},
      {"a record with 70,000 bytes of text", "", "Ann\ta@b\there\t30\t1\t" + std::string(70000, 'x') + "\n",
       "/whois Ann", "/whois \"Ann\" 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    lobby_server::Options options;
    options.port = 0;
    options.accounts = {"Zed"};
    options.laddersFile = folder.Host("ladders.txt");
    options.whoisFile = folder.Host("whois.txt");
    TempFolder::WriteText(options.laddersFile, c.ladders);
    TempFolder::WriteText(options.whoisFile, c.whois);
    lobby_server::Server server(options);
    ASSERT_TRUE(server.Listen()) << server.Error();
    served_lobby::Client client;
    ASSERT_TRUE(served_lobby::GoodClientLogsIn(server, "Zed", client));
    std::vector<u8> line(c.asked.begin(), c.asked.end());
    line.push_back(0);
    ASSERT_TRUE(client.Send(server, line));
    std::string answer;
    for (const std::string& received : client.LinesAfter(2)) {
      if (received.rfind(c.asked.substr(0, c.asked.find(' ')) + " ", 0) == 0) answer = received;
    }
    EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer.substr(0, 120);
    EXPECT_LE(answer.size(), kMaxLobbyLine);
  }
}

}  // namespace

// A zero byte or control character in a file's field would end or split the line that carries
// it to clients (a record could hand them lines of its own): such a file is refused by its line.
TEST(LobbyServerRecords, FilesWhoseFieldsCouldBreakALineAreRefusedByLine) {
  const struct Case {
    const char* what;
    const char* file;  // accounts, ladders or whois
    std::string text;
  } cases[] = {
      {"a zero byte in an e-mail", "whois", std::string("Ann\ta@b\there\t30\t1\ttext\nBob\tx\0/ladder\ty\t1\t2\tz\n", 45)},
      {"a line feed's cousin in a description", "whois", "Ann\ta@b\there\t30\t1\ttext\nBob\ta@b\there\t30\t1\tte\rxt\n"},
      {"a zero byte in a ladder name", "ladders", std::string("overall Ann 1 1 1 1 1 1\nweekly B\0b 1 1 1 1 1 1\n", 47)},
      {"an escape in a ladder date", "ladders", "overall Ann 1 1 1 1 1 1\noverall Bob 1\x1B 1 1 1 1 1\n"},
      {"an account name with a control character", "accounts", "Ann\nB\x01ob\n"},
      {"an account name of zero bytes", "accounts", std::string("Ann\n\0\0 hash\n", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    lobby_server::Options options;
    options.port = 0;
    const std::string path = folder.Host(std::string(c.file) + ".txt");
    TempFolder::WriteText(path, c.text);
    (std::string(c.file) == "whois" ? options.whoisFile : std::string(c.file) == "ladders" ? options.laddersFile
                                                                                           : options.accountsFile) = path;
    lobby_server::Server server(options);
    EXPECT_FALSE(server.Listen());
    EXPECT_EQ(server.Error().rfind(path + ":2: ", 0), 0u) << server.Error();
  }
  // Lines ended the Windows way still load.
  TempFolder folder;
  lobby_server::Options options;
  options.port = 0;
  options.whoisFile = folder.Host("whois.txt");
  options.laddersFile = folder.Host("ladders.txt");
  options.accountsFile = folder.Host("accounts.txt");
  TempFolder::WriteText(options.whoisFile, "Ann\ta@b\there\t30\t1\ttext\r\n");
  TempFolder::WriteText(options.laddersFile, "overall Ann 1 1 1 1 1 1\r\n");
  TempFolder::WriteText(options.accountsFile, "Ann\r\n");
  lobby_server::Server server(options);
  EXPECT_TRUE(server.Listen()) << server.Error();
}
