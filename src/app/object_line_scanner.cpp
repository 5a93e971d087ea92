// The object-line scanner.
#include "app/object_line_scanner.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void CObjectLineScanner::SkipBlanks() {
  while (IsBlank(*cursor)) ++cursor;
}

// Matches a plain prefix at the cursor, without skipping blanks or requiring a word end: "Unit"
// also matches "Units". A mismatch leaves the cursor in place.
bool CObjectLineScanner::Word(const char* word) {
  const size_t length = std::strlen(word);
  if (std::strncmp(cursor, word, length) != 0) return false;
  cursor += length;
  return true;
}

bool CObjectLineScanner::Name(CNarrowString& out) {
  SkipBlanks();
  const char* start = cursor;
  while (*cursor && !IsBlank(*cursor)) ++cursor;
  if (cursor == start) return false;
  out = CNarrowString(start, i32(cursor - start));
  return true;
}

// On failure only leading blanks are consumed; a lone sign stays unread.
bool CObjectLineScanner::Number(i32& out) {
  SkipBlanks();
  const char* p = cursor;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsDigit(*p)) return false;
  i64 value = 0;
  // Digits past 2^32 are consumed but no longer added, so the i64 cannot overflow; "-99999999999"
  // ends up clamped to INT32_MIN.
  for (; IsDigit(*p); ++p)
    if (value <= i64(1) << 32) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : i32(value);
  cursor = p;
  return true;
}

// A comma must directly follow a number, though blanks may follow the comma: "3, 4" gives 2, "3
// ,4" gives 1.
i32 CObjectLineScanner::Numbers(i32* out, i32 max) {
  i32 count = 0;
  while (count < max) {
    if (count > 0) {
      if (*cursor != ',') break;
      ++cursor;
    }
    if (!Number(out[count])) break;
    ++count;
  }
  return count;
}
