// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's log as a person watching the server reads it: whatever a logged-in
// client sends, each entry stays one printable line, so no client writes entries of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/served_lobby_client.h"

namespace {

std::vector<u8> LineBytes(const std::string& line) {
  std::vector<u8> bytes(line.begin(), line.end());
  bytes.push_back(0);
  return bytes;
}

TEST(LobbyServerLog, WhatAClientSendsStaysOneLineOfTheLog) {
  const std::string forged = "client 1: login Admin accepted";
  const struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"a line feed in the word", "/x\n" + forged},
      {"a carriage return in the word", "/x\r" + forged},
      {"a terminal escape", "/x\x1B[2J" + forged},
      {"a delete", "/x\x7F" + forged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lobby_server::Options options;
    options.port = 0;
    options.accounts = {"Ann"};
    lobby_server::Server server(options);
    std::vector<std::string> log;
    server.SetOutput([&](const std::string& entry) { log.push_back(entry); });
    ASSERT_TRUE(server.Listen());
    served_lobby::Client client;
    ASSERT_TRUE(served_lobby::GoodClientLogsIn(server, "Ann", client));
    client.Send(server, LineBytes(c.line));
    bool answered = false;
    for (const std::string& line : client.LinesAfter(2)) answered |= line.rfind("/error notExist", 0) == 0;
    EXPECT_TRUE(answered);
    for (const std::string& entry : log) {
      EXPECT_TRUE(served_lobby::PrintableLine(entry)) << entry;
      EXPECT_NE(entry.rfind(forged, 0), 0u) << entry;
    }
  }
}

}  // namespace
