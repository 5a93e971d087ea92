// Windows-1252 conversion to and from UTF-16, and the file-name folding of its Latin letters.
#include "platform/codepage.h"

namespace platform {
namespace {

// 0x80..0x9F; the five bytes Windows leaves undefined map to the C1 controls of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kUnmappable = '-';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Shared by both directions: stops at the terminator (or after `length` units), truncates to
// the capacity and keeps the output terminated.
template <typename From, typename To, typename Step>
i32 Convert(const From* text, i32 length, To* out, i32 capacity, Step step) {
  if (text == nullptr) {
    if (out != nullptr && capacity > 0) out[0] = 0;
    return 0;
  }
  const i32 room = (out == nullptr) ? -1 : (capacity > 0 ? capacity - 1 : 0);
  i32 written = 0;
  i32 i = 0;
  while (length >= 0 ? i < length : text[i] != 0) {
    if (room >= 0 && written >= room) break;
    const To unit = step(text, length, &i);
    if (out != nullptr) out[written] = unit;
    ++written;
  }
  if (out != nullptr && capacity > 0) out[written] = 0;
  return written;
}

}  // namespace

char16_t NarrowCharToWide(char c) {
  const u8 byte = static_cast<u8>(c);
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

char WideCharToNarrow(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (u32 i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return kUnmappable;
}

i32 NarrowToWide(const char* text, i32 length, char16_t* out, i32 capacity) {
  return Convert(text, length, out, capacity, [](const char* t, i32, i32* i) {
    return NarrowCharToWide(t[(*i)++]);
  });
}

i32 WideToNarrow(const char16_t* text, i32 length, char* out, i32 capacity) {
  return Convert(text, length, out, capacity, [](const char16_t* t, i32 len, i32* i) {
    const char16_t c = t[(*i)++];
    // A surrogate pair is one character outside the code page: one replacement, not two.
    if (IsHighSurrogate(c) && (len >= 0 ? *i < len : t[*i] != 0) && IsLowSurrogate(t[*i])) {
      ++*i;
      return kUnmappable;
    }
    return WideCharToNarrow(c);
  });
}

char16_t FoldForFileName(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  switch (c) {
    case 0x0160: return 0x0161;
    case 0x0152: return 0x0153;
    case 0x017D: return 0x017E;
    case 0x0178: return 0x00FF;
    default: return c;
  }
}

}  // namespace platform
