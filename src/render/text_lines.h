// The line reader of the renderer's small setting texts (camera settings, level environment,
// light sets): "//" comment lines and empty lines skipped, each line trimmed of characters with
// codes up to 32 at both ends and cut to 260 bytes; keywords compared without letter case.
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr i32 kTextLineLength = 260;

class CTextLines {
 public:
  explicit CTextLines(CStream& stream) : stream(stream) {}
  // The next line; false (and an empty line) at the end of the text.
  bool Next();
  const char* Line() const { return line; }
  // The line begins with key, compared without letter case over the key's length.
  bool Starts(const char* key) const;
  // The whole line is text, without letter case.
  bool Is(const char* text) const;
  // The text from one character after key on (or the line's end).
  const char* After(const char* key) const;

 private:
  CStream& stream;
  char buffer[kTextLineLength + 1] = {};
  const char* line = buffer;
};

bool StartsNoCase(const char* text, const char* key);
