// What the lobby server knows beyond its connections: the ladder tables and the users'
// records, read from text files, and the games its users host.
//
// Ladder file, one row a line, fields separated by blanks:
//   overall|monthly|weekly NAME DATE VICTORIES DEFEATS DISCONNECTS POINTS OTHER
// (DATE an OLE Automation date in universal time, e.g. 37257.5). Whois file, one user a line,
// fields separated by tabs:
//   NAME  EMAIL  LOCATION  AGE  GENDER  DESCRIPTION  [ENTRY]...
// where an ENTRY is "INDEX DATE" and 35 numbers (per period: victories, defeats, disconnects,
// games, position, points, rank), separated by blanks. Lines starting with '#' are comments.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace lobby_server {

struct LadderEntry {
  std::string name;
  std::string date;
  long long numbers[6] = {};  // victories, defeats, disconnects, points, other, 0
};

struct WhoisEntry {
  int index = 0;
  std::string date;
  std::vector<unsigned> values;  // 35
};

struct WhoisRecord {
  std::string email;
  std::string location;
  unsigned age = 255;
  unsigned gender = 255;
  std::string description;
  std::vector<WhoisEntry> entries;
};

struct HostedGame {
  std::string name;
  std::string password;
  std::string guid;
  std::string host;
  u32 hostConnection = 0;
  u32 address = 0;
  bool started = false;
};

// Rows of the three ladders; false with the line number in error for a line that is not a row.
bool LoadLadders(const std::string& path, std::vector<LadderEntry> ladders[3], std::string& error);
bool LoadWhois(const std::string& path, std::map<std::string, WhoisRecord>& records,
               std::string& error);

}  // namespace lobby_server
