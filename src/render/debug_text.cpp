// The debug text log kept in memory; when full, the older half is dropped so recent lines stay.
#include "render/debug_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kLogBytes = 16 * 1024;
char logText[kLogBytes];
u32 logLength = 0;

void Append(const char* text, u32 length) {
  if (length >= kLogBytes) {
    text += length - (kLogBytes - 1);
    length = kLogBytes - 1;
  }
  if (logLength + length >= kLogBytes) {
    const u32 keep = (kLogBytes - 1 - length) / 2;
    std::memmove(logText, logText + logLength - keep, keep);
    logLength = keep;
  }
  std::memcpy(logText + logLength, text, length);
  logLength += length;
  logText[logLength] = 0;
}

}  // namespace

i32 DebugTextPrint(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const i32 length = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (length > 0) Append(line, u32(length) < sizeof(line) ? u32(length) : sizeof(line) - 1);
  return i32(logLength);
}

void DebugTextWrite(const char* text) {
  if (text) Append(text, u32(std::strlen(text)));
}

const char* DebugTextContents() { return logText; }

void ClearDebugText() {
  logLength = 0;
  logText[0] = 0;
}
