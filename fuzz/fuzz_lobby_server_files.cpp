// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's own files as damaged or hostile text: the accounts, ladders and whois
// files ([u16 length][accounts][u16 length][ladders][whois]). A server that cannot use them
// says why and does not listen; one that listens logs a good client in and answers its ladder
// and whois lines with lines a client takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lobby/lobby_client.h"
#include "support/served_lobby_client.h"

namespace {

std::string Folder() {
  static const served_lobby::ScratchFolder folder;
  if (folder.path.empty()) __builtin_trap();
  return folder.path;
}

std::string WriteFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
  return path;
}

// The part [at, at + u16 length) of the input, moving at past it.
std::pair<const uint8_t*, size_t> Part(const uint8_t* data, size_t size, size_t& at) {
  if (size - at < 2) return {data + at, 0};
  const size_t length = std::min<size_t>(size_t(data[at] | data[at + 1] << 8), size - at - 2);
  const uint8_t* start = data + at + 2;
  at += 2 + length;
  return {start, length};
}

std::vector<u8> Line(const std::string& text) {
  std::vector<u8> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  size_t at = 0;
  const auto accounts = Part(data, size, at);
  const auto ladders = Part(data, size, at);
  lobby_server::Options options;
  options.port = 0;
  options.accounts = {"Zed"};
  options.accountsFile = WriteFile("accounts.txt", accounts.first, accounts.second);
  options.laddersFile = WriteFile("ladders.txt", ladders.first, ladders.second);
  options.whoisFile = WriteFile("whois.txt", data + at, size - at);
  lobby_server::Server server(options);
  if (!server.Listen()) {
    if (server.Error().empty()) __builtin_trap();
    return 0;
  }
  served_lobby::Client good;
  if (!served_lobby::GoodClientLogsIn(server, "Zed", good)) {
    if (good.IsOpen()) __builtin_trap();
    return 0;  // the machine could not make the connection
  }
  // The first names of the whois file's lines are asked for, as a player clicks them.
  std::vector<u8> asked;
  for (const char* word : {"/ladder", "/ladderm", "/ladderw", "/whois Zed"}) {
    const std::vector<u8> line = Line(word);
    asked.insert(asked.end(), line.begin(), line.end());
  }
  for (size_t start = at, i = 0; start < size && i < 8; ++i) {
    size_t end = start;
    while (end < size && data[end] != '\t' && data[end] != '\n' && data[end] != 0) ++end;
    const std::vector<u8> line = Line("/whois \"" + std::string(data + start, data + end) + "\"");
    if (line.size() <= lobby_server::kMaxClientLine) asked.insert(asked.end(), line.begin(), line.end());
    while (end < size && data[end] != '\n') ++end;
    start = end + 1;
  }
  if (!good.Send(server, asked)) __builtin_trap();
  size_t answers = 0;
  for (const std::string& line : good.LinesAfter(2)) {
    if (line.size() > kMaxLobbyLine) __builtin_trap();
    answers += line.rfind("/ladder", 0) == 0;
  }
  if (answers != 3) __builtin_trap();
  return 0;
}
