// Text formatting that a signal handler may use: no allocation, no locks, no locale.
#pragma once

#include <cstdarg>

#include "platform/types.h"

namespace platform {

// A printf subset: flags '-' and '0', a width, a precision for strings, the sizes h, l, ll,
// z and j, and the conversions d i u x X p s c %. Writes at most capacity - 1 characters and
// a terminator (capacity > 0); returns the characters written.
u32 FormatSignalSafeV(char* out, u32 capacity, const char* format, va_list args);
u32 FormatSignalSafe(char* out, u32 capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

inline constexpr u32 kAsctimeLength = 24;
// The C library's asctime form without its line feed ("Sun Sep 16 01:03:52 1973") of a time
// in seconds since 1970 (already shifted to local time); out holds kAsctimeLength + 1 bytes.
void FormatAsctime(i64 seconds, char* out);

}  // namespace platform
