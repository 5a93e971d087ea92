/*
 * Reads a setting text line by line and matches keywords against the current line. Next moves line
 * to the trimmed text inside buffer, and Starts, Is and After work on that text, so a pointer from
 * Line or After holds only until the following Next.
 */
#include "render/text_lines.h"

#include <cstring>

#include "core/stream.h"

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Without the cast, bytes from 128 up would be negative where char is signed and be trimmed too.
bool IsTrimmed(char c) { return u8(c) <= 32; }

}  // namespace

bool StartsNoCase(const char* text, const char* key) {
  // A text shorter than key stops at its own terminator, which differs from the key's letter; an
  // empty key matches.
  for (i32 i = 0; key[i]; ++i)
    if (FoldCase(text[i]) != FoldCase(key[i])) return false;
  return true;
}

bool CTextLines::Next() {
  while (stream.IsGood()) {
    buffer[0] = 0;
    stream.ReadTextToken(buffer, kTextLineLength + 1, kTokenLineComments);
    if (buffer[0] == 0) break;
    char* start = buffer;
    while (*start && IsTrimmed(*start)) ++start;
    i32 length = i32(std::strlen(start));
    while (length > 0 && IsTrimmed(start[length - 1])) --length;
    start[length] = 0;
    if (length == 0 || (start[0] == '/' && start[1] == '/')) continue;
    line = start;
    return true;
  }
  buffer[0] = 0;
  line = buffer;
  return false;
}

bool CTextLines::Starts(const char* key) const { return StartsNoCase(line, key); }

bool CTextLines::Is(const char* text) const {
  return Starts(text) && line[std::strlen(text)] == 0;
}

const char* CTextLines::After(const char* key) const {
  const size_t length = std::strlen(line);
  // For the line "size 70" and key "size" the offset is 5, giving "70"; for "size" alone it is
  // capped at 4, giving the empty end.
  const size_t offset = std::strlen(key) + 1;
  return line + (offset < length ? offset : length);
}
