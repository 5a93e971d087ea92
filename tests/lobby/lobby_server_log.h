// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server program's output as the tests read it: every line after its UTC time
// ("2026-12-26T01:02:03Z "), the first announcing the port it listens on.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace lobby_test {

// The line without its time; empty when it does not start with one.
inline std::string Unstamped(const std::string& line) {
  static const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z ");
  std::smatch found;
  if (!std::regex_search(line, found, stamp)) return "";
  return found.suffix();
}

inline std::vector<std::string> UnstampedLines(testing_support::ChildProcess& server) {
  std::vector<std::string> lines;
  for (const std::string& line : server.Lines()) lines.push_back(Unstamped(line));
  return lines;
}

inline bool WaitForUnstampedLine(testing_support::ChildProcess& server, const std::string& prefix,
                                 int limitMs) {
  return server.WaitForLineWhere(
      [&](const std::string& line) { return Unstamped(line).rfind(prefix, 0) == 0; }, limitMs);
}

// The port the server announced, empty when it announced none in time.
inline std::string ListeningPort(testing_support::ChildProcess& server, int limitMs = 5000) {
  static const std::string announcement = "listening on port ";
  if (!WaitForUnstampedLine(server, announcement, limitMs)) return "";
  return UnstampedLines(server)[0].substr(announcement.size());
}

}  // namespace lobby_test
