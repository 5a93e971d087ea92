// Pattern matching over one row of a dynamic-programming table, so that patterns with many
// '*' and '>' cost at most pattern length x name length steps and never recurse.
#include "core/file_pattern.h"

#include <cstring>
#include <vector>

#include "platform/codepage.h"

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool IsPatternWildcard(char c) { return c == '*' || c == '?' || c == '>'; }

namespace {

constexpr size_t kStackNameLength = 300;

bool CharactersMatch(char patternChar, char nameChar) {
  if (IsPathSeparator(patternChar)) return IsPathSeparator(nameChar);
  return platform::AsciiLower(patternChar) == platform::AsciiLower(nameChar);
}

// row[j]: the pattern read so far matches the first j characters of the name.
bool MatchRows(const char* pattern, const char* name, size_t nameLength, u8* row, u8* next) {
  row[0] = 1;
  for (size_t j = 1; j <= nameLength; ++j) row[j] = 0;
  for (const char* p = pattern; *p; ++p) {
    const char c = *p;
    if (c == '*' || c == '>') {
      next[0] = row[0];
      for (size_t j = 1; j <= nameLength; ++j) {
        const bool extend = next[j - 1] && (c == '>' || !IsPathSeparator(name[j - 1]));
        next[j] = row[j] || extend;
      }
    } else {
      next[0] = 0;
      for (size_t j = 1; j <= nameLength; ++j) {
        const char n = name[j - 1];
        const bool one = (c == '?') ? !IsPathSeparator(n) : CharactersMatch(c, n);
        next[j] = row[j - 1] && one;
      }
    }
    u8* swap = row;
    row = next;
    next = swap;
  }
  return row[nameLength] != 0;
}

}  // namespace

bool MatchFilePattern(const char* pattern, const char* name) {
  if (!pattern) pattern = "";
  if (!name) name = "";
  const size_t nameLength = std::strlen(name);
  if (nameLength < kStackNameLength) {
    u8 rows[2][kStackNameLength];
    return MatchRows(pattern, name, nameLength, rows[0], rows[1]);
  }
  std::vector<u8> rows(2 * (nameLength + 1));
  return MatchRows(pattern, name, nameLength, rows.data(), rows.data() + nameLength + 1);
}
