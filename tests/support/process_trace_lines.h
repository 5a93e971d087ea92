// Lines of the game's trace and hash-log files, as the process tests read them: without their
// line ends, those with a prefix, and the hash log's "<tick> <hash>" lines up to a tick.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// Up to and including the quit tick, after which the first peer to leave changes the others'
// game.
inline std::vector<std::string> HashesUpTo(const std::string& text, int lastTick) {
  std::vector<std::string> out;
  for (const std::string& line : LinesOf(text))
    if (std::atoi(line.c_str()) <= lastTick) out.push_back(line);
  return out;
}

}  // namespace testing_support
