// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server as hostile clients meet it over TCP on 127.0.0.1: its client information,
// its login blocks (taken apart past the inflate), and its lines and their tokens. The input
// is a run of steps, each for one of three connections: [what and which][u16 length][bytes].
// The server's log stays one printable line an entry, and a good client still logs in and is
// answered after all of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lobby_server/password_checks.h"
#include "support/served_lobby_client.h"

namespace {

enum Step : u8 { kFrame = 0, kLoginBlock = 1, kRawBytes = 2, kHangUp = 3 };

// One account with a password (hashed once: every hash costs a worker tens of milliseconds),
// the rest open.
const std::string& AccountsText() {
  static const std::string text = "Ann\nCid\nBob " + lobby_server::HashPassword("pass-1") + "\n";
  return text;
}

std::string AccountsFile() {
  static const served_lobby::ScratchFolder folder;
  if (folder.path.empty()) __builtin_trap();
  const std::string path = folder.path + "/accounts.txt";
  // Created accounts are appended: every run starts from the same file.
  std::ofstream(path, std::ios::trunc) << AccountsText();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  lobby_server::Options options;
  options.port = 0;
  options.accountsFile = AccountsFile();
  // The first byte sets the door: a refused client information, and whether one password
  // check and one account may run at all.
  if (data[0] & 1) {
    options.refuseCode = 3;
    options.refuseKey = "translateOldClient";
  }
  options.passwordChecksPerAddress = data[0] & 2 ? 1 : 0;
  options.accountsPerAddress = data[0] & 4 ? 1 : 0;
  options.passwordWorkers = 1;
  lobby_server::Server server(options);
  std::vector<std::string> log;
  server.SetOutput([&](const std::string& line) { log.push_back(line); });
  if (!server.Listen()) __builtin_trap();

  served_lobby::Client clients[3];
  for (size_t at = 1; at + 3 <= size;) {
    const u8 step = data[at] & 3;
    served_lobby::Client& client = clients[(data[at] >> 2) % 3];
    const size_t length = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
    const std::vector<u8> bytes(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    if (step == kHangUp) {
      client.Close();
      served_lobby::Serve(server);
      continue;
    }
    // A connection the machine cannot make (its ports all waiting out their close) is no finding.
    if (!client.IsOpen() && !client.Open(server.Port())) return 0;
    if (step == kFrame) {
      client.Send(server, testing_support::LobbyFrame(bytes));
    } else if (step == kLoginBlock) {
      client.Send(server, testing_support::LobbyFrame(testing_support::LobbyDeflate(bytes)));
    } else {
      client.Send(server, bytes);
    }
  }
  for (served_lobby::Client& client : clients) client.Close();
  served_lobby::Serve(server);
  for (const std::string& line : log) {
    if (!served_lobby::PrintableLine(line)) __builtin_trap();
  }
  if (options.refuseCode != 0) return 0;
  served_lobby::Client good;
  if (!served_lobby::GoodClientLogsIn(server, "Cid", good) && good.IsOpen()) __builtin_trap();
  return 0;
}
