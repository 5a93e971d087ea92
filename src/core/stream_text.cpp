// The text readers of CStream: delimited narrow and UTF-16 lines, and logical lines with
// blank collapsing, quotes and comments.
#include "core/stream.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Collects a line into a caller buffer of `size` characters: characters beyond its room are
// counted but not stored, so that an overlong line is still read to its end.
class LineCollector {
 public:
  LineCollector(char* out, i32 size) : line(out), room(size - 1) {}

  void Add(char c, bool collapsedBlank) {
    if (length < room) line[length] = c;
    ++length;
    blankBeforeLast = lastIsBlank;
    lastIsBlank = collapsedBlank;
  }
  // Undoes the last Add.
  void RemoveLast() {
    --length;
    lastIsBlank = blankBeforeLast;
    blankBeforeLast = false;
  }
  void DropTrailingBlank() {
    if (length > 0 && lastIsBlank) RemoveLast();
  }
  void Terminate() { line[length < room ? length : room] = 0; }

  i32 Length() const { return length; }
  bool LastIsBlank() const { return lastIsBlank; }

 private:
  char* line;
  i32 room;
  i32 length = 0;
  bool lastIsBlank = false;
  bool blankBeforeLast = false;
};

}  // namespace

template <class C>
CStream& CStream::ReadLineOf(C* line, i32 size, C delimiter) {
  constexpr u32 kUnit = sizeof(C);
  if (line == nullptr || size <= 0) return *this;
  line[0] = 0;
  if (mode == 0 || state != kStreamGood) return *this;
  if (!(mode & kModeRead)) {
    state = kStreamFailed;
    return *this;
  }
  i32 stored = 0;
  bool consumed = false;
  while (Available(kUnit) >= kUnit) {
    C c = C(buffer[cursor]);
    if constexpr (kUnit == 2) c = C(buffer[cursor] | (buffer[cursor + 1] << 8));
    if (c == delimiter) {
      cursor += kUnit;
      consumed = true;
      // Wide lines drop a carriage return before a line feed; narrow ones leave that to the
      // file's text mode.
      if (kUnit == 2 && delimiter == C('\n') && stored > 0 && line[stored - 1] == C('\r')) --stored;
      break;
    }
    if (stored == size - 1) {
      if (stored == 0) {
        cursor += kUnit;
        consumed = true;
      }
      break;
    }
    line[stored++] = c;
    cursor += kUnit;
    consumed = true;
  }
  line[stored] = 0;
  if (state == kStreamEnd && consumed) state = kStreamGood;
  return *this;
}

// A full buffer leaves the next unit unread for the next call, unless nothing fits at all
// (size 1), where one unit is taken so that a reading loop still advances.
CStream& CStream::ReadLine(char* line, i32 size, char delimiter) {
  return ReadLineOf(line, size, delimiter);
}

CStream& CStream::ReadLineWide(char16_t* line, i32 size, char16_t delimiter) {
  return ReadLineOf(line, size, delimiter);
}

CStream& CStream::ReadTextToken(char* line, i32 size, u32 flags, i32* lineCounter) {
  if (line == nullptr || size <= 0) return *this;
  line[0] = 0;
  if (mode == 0 || state != kStreamGood) return *this;
  if (!(mode & kModeRead)) {
    state = kStreamFailed;
    return *this;
  }
  const bool collapse = (flags & kTokenCollapseBlanks) != 0;
  const bool quotes = (flags & kTokenQuotes) != 0;
  const bool lineComments = (flags & kTokenLineComments) != 0;
  const bool blockComments = (flags & kTokenBlockComments) != 0;

  LineCollector text(line, size);
  bool inQuotes = false;
  bool inLineComment = false;
  bool inBlockComment = false;
  bool afterSlash = false;  // the last character collected is a '/' outside quotes
  bool afterStar = false;   // inside a block comment, the previous character was '*'
  bool endOfData = true;
  while (Available(1) > 0) {
    const char c = char(buffer[cursor++]);
    if (c == '\n') {
      if (lineCounter != nullptr) ++*lineCounter;
      if (inQuotes) {
        text.Add(c, false);
        continue;
      }
      if (inBlockComment) {
        afterStar = false;
        continue;
      }
      inLineComment = false;
      afterSlash = false;
      if (collapse) text.DropTrailingBlank();
      if (text.Length() > 0) {
        endOfData = false;
        break;
      }
      continue;
    }
    if (inLineComment) continue;
    if (inBlockComment) {
      if (afterStar && c == '/') {
        inBlockComment = false;
        afterStar = false;
      } else {
        afterStar = c == '*';
      }
      continue;
    }
    if (inQuotes) {
      text.Add(c, false);
      if (c == '"') inQuotes = false;
      continue;
    }
    if (afterSlash) {
      afterSlash = false;
      if (c == '/' && lineComments && (blockComments || text.Length() == 1)) {
        text.RemoveLast();
        inLineComment = true;
        continue;
      }
      if (c == '*' && blockComments) {
        text.RemoveLast();
        inBlockComment = true;
        afterStar = false;
        continue;
      }
    }
    if (quotes && c == '"') {
      text.Add(c, false);
      inQuotes = true;
    } else if (collapse && IsBlank(c)) {
      if (text.Length() > 0 && !text.LastIsBlank()) text.Add(' ', true);
    } else {
      text.Add(c, false);
      afterSlash = c == '/';
    }
  }
  if (endOfData) {
    if (collapse && !inQuotes) text.DropTrailingBlank();
    if (text.Length() > 0 && state == kStreamEnd) state = kStreamGood;
  }
  text.Terminate();
  return *this;
}
