// Parameter-file strings and the count check shared by the record and research readers.
#include "gamedata/parameter_strings.h"

#include <cstring>

#include "core/stream.h"
#include "core/strings.h"

// Read straight into the buffer handed out: one allocation a string. The bytes after an
// embedded zero are never seen, as with a copy that stops there.
char* ReadParameterString(CStream& stream) {
  u32 length = 0;
  stream.ReadU32(length);
  if (!stream.IsGood()) return nullptr;
  if (length > kMaxParameterStringLength || length > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return nullptr;
  }
  if (length == 0) return nullptr;
  char* text = new char[length + 1];
  u32 got = 0;
  stream.ReadCounted(text, length, &got);
  if (got != length) {
    if (stream.IsGood()) stream.SetState(kStreamFailed);
    delete[] text;
    return nullptr;
  }
  text[length] = 0;
  return text;
}

void WriteParameterString(CStream& stream, const char* text) {
  u32 length = text ? u32(std::strlen(text)) : 0;
  stream.WriteU32(length);
  if (length) stream.Write(text, length);
}

char* CopyParameterString(const char* text) {
  if (!text) return nullptr;
  std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

void FreeParameterString(char*& text) {
  delete[] text;
  text = nullptr;
}

u32 CheckParameterCount(CStream& stream, u32 count, u32 minBytes, u32 cap) {
  if (!stream.IsGood()) return 0;
  if (count > cap || (minBytes && count > stream.BytesLeftBound() / minBytes)) {
    stream.SetState(kStreamFailed);
    return 0;
  }
  return count;
}

i32 ReadParameterListCount(CStream& stream, u32 minBytes, u32 cap) {
  i32 count = 0;
  stream.ReadI32(count);
  return count > 0 ? i32(CheckParameterCount(stream, u32(count), minBytes, cap)) : 0;
}
