// The ladder and whois files of the lobby server.
#include "lobby_server/lobby_records.h"

#include <fstream>
#include <sstream>

namespace lobby_server {

namespace {

// Empty fields between separators are kept, but one at the very end is not: a, tab, tab, b, tab
// gives the three fields a, empty and b.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

// The loaders strip a carriage return first, so an empty line of a file with CRLF ends is skipped
// too.
bool Skipped(const std::string& line) { return line.empty() || line[0] == '#'; }

// The server's lines carry the files' texts as they stand: a zero byte or another control
// character would end or break the line a client reads.
bool PlainText(const std::string& text) {
  for (char c : text) {
    if (u8(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

// Appends the rows to the tables in the file's order, which LadderLine also sends. On failure the
// rows read so far stay, and the error text keeps the server from listening.
bool LoadLadders(const std::string& path, std::vector<LadderEntry> ladders[3], std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  // Skipped lines are counted too, so the number in an error fits the file.
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Skipped(line)) continue;
    std::istringstream in(line);
    std::string kind;
    LadderEntry entry;
    in >> kind >> entry.name >> entry.date;
    // A failed read leaves the stream failed, so the one test below covers the name, the date and
    // all five numbers.
    for (int i = 0; i < 5; ++i) in >> entry.numbers[i];
    const int which = kind == "overall" ? 0 : kind == "monthly" ? 1 : kind == "weekly" ? 2 : -1;
    if (which < 0 || in.fail()) {
      error = path + ":" + std::to_string(number) + ": not a ladder row";
      return false;
    }
    // Reading by blanks removes white space only; other control characters would still be in the
    // fields.
    if (!PlainText(entry.name) || !PlainText(entry.date)) {
      error = path + ":" + std::to_string(number) + ": a field holds a control character";
      return false;
    }
    ladders[which].push_back(entry);
  }
  return true;
}

// Fills the map by user name. The first bad line ends the load, with its number in the error.
bool LoadWhois(const std::string& path, std::map<std::string, WhoisRecord>& records,
               std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Skipped(line)) continue;
    const std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() < 6) {
      error = path + ":" + std::to_string(number) + ": fewer than six fields";
      return false;
    }
    // Checks all fields before a record is made from them, the entries included.
    for (const std::string& field : fields) {
      if (!PlainText(field)) {
        error = path + ":" + std::to_string(number) + ": a field holds a control character";
        return false;
      }
    }
    WhoisRecord record;
    record.email = fields[1];
    record.location = fields[2];
    record.age = unsigned(std::strtoul(fields[3].c_str(), nullptr, 10));
    record.gender = unsigned(std::strtoul(fields[4].c_str(), nullptr, 10));
    record.description = fields[5];
    // The fields from the seventh on are entries, and there may be none.
    for (size_t at = 6; at < fields.size(); ++at) {
      std::istringstream in(fields[at]);
      WhoisEntry entry;
      in >> entry.index >> entry.date;
      unsigned value = 0;
      while (in >> value) entry.values.push_back(value);
      // Five periods of seven numbers make 35. An unreadable index also ends here, because the
      // failed stream then yields no numbers.
      if (entry.values.size() != 35) {
        error = path + ":" + std::to_string(number) + ": an entry needs 35 numbers";
        return false;
      }
      record.entries.push_back(entry);
    }
    // If a name stands on two lines, the later one replaces the earlier.
    records[fields[0]] = record;
  }
  return true;
}

}  // namespace lobby_server
