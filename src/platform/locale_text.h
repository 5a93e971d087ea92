// Dates as the user reads them: an OLE Automation date (days since 30 December 1899, the
// fraction the time of day) to a moment, and a moment as the user's short date and time
// without seconds, from the LC_TIME of the environment (nl_langinfo's D_FMT and T_FMT).
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// Seconds since 1970-01-01 of the date, rounded to the second; false for a value that is no
// number or lies outside the years 100 to 9999. A negative date counts its whole days back
// and its fraction forward, as the format defines: -1.25 is 29 December 1899, 06:00.
bool OleDateToUnixSeconds(double oleDate, i64* seconds);
// The short date, one blank and the time without seconds of the local time (through
// LocalTimeOffset) at the UTC moment given. Empty when the moment cannot be formatted.
std::string FormatLocalShortDateTime(i64 utcSeconds);
// The time format with its seconds field and the separator before it removed ("%H:%M:%S"
// gives "%H:%M"; "%T" and "%r" are spelled out first).
std::string TimeFormatWithoutSeconds(const char* format);

}  // namespace platform
