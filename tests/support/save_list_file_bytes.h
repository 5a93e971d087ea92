// The bytes of "_files_.txt" laid out from its line table: the player's name and a colon,
// then per save its file name, " + " and the companion's name when it has a number, a tab,
// "->", a tab and the description, every line ended by a single line feed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct SaveListFileLine {
  std::string fileName;  // without its folder
  int number = -1;       // -1: the name is no number
  std::string description;  // already in the system code page
};

inline std::string BuildSaveListFile(const std::string& player, const std::vector<SaveListFileLine>& lines) {
  std::string bytes = player + ":\n";
  for (const SaveListFileLine& line : lines) {
    bytes += line.fileName;
    if (line.number != -1) {
      char companion[32];
      std::snprintf(companion, sizeof companion, " + %06d.sav", line.number + 100000);
      bytes += companion;
    }
    bytes += "\t->\t" + line.description + "\n";
  }
  return bytes;
}

}  // namespace testing_support
