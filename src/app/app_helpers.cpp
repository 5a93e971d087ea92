// Version text, staying awake and local time.
#include "app/app_helpers.h"

#include <cstdio>

#include "platform/clock.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil algorithm).
i64 DaysFromCivil(i64 year, i64 month, i64 day) {
  year -= month <= 2;
  const i64 era = (year >= 0 ? year : year - 399) / 400;
  const i64 yearOfEra = year - era * 400;
  const i64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const i64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(i64 days, i64* year, i64* month, i64* day) {
  days += 719468;
  const i64 era = (days >= 0 ? days : days - 146096) / 146097;
  const i64 dayOfEra = days - era * 146097;
  const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const i64 monthIndex = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  *year = yearOfEra + era * 400 + (*month <= 2);
}

bool IsValid(const CSystemTime& t) {
  static const u8 kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > kMonthDays[t.month - 1]) return false;
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap) return false;
  return t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

}  // namespace

std::string FormatVersionText(const CProductVersion& version) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "%d.%d", version.major, version.minor);
  if (version.build != 0 || version.revision != 0) {
    if (version.revision != 0) {
      std::snprintf(text + length, sizeof text - length, ".%d.%d", version.build, version.revision);
    } else {
      std::snprintf(text + length, sizeof text - length, ".%d", version.build);
    }
  }
  return text;
}

i32 GetModuleVersionText(std::string* text) {
  *text = FormatVersionText(kProductVersion);
  return 1;
}

// The SDL back end keeps the screen saver off while the program runs (SDL's default), and the
// headless one has no display; nothing here can ask more of the system.
void KeepSystemAwake(u32) {}

i32 UtcToLocalTime(const CSystemTime& utc, CSystemTime* local) {
  if (!IsValid(utc)) return 0;
  const i64 seconds = DaysFromCivil(utc.year, utc.month, utc.day) * 86400 + utc.hour * 3600 +
                      utc.minute * 60 + utc.second;
  const i64 shifted = seconds + platform::LocalTimeOffset(seconds);
  i64 days = shifted / 86400;
  i64 rest = shifted % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  i64 year = 0, month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  local->year = u16(year);
  local->month = u16(month);
  local->day = u16(day);
  local->dayOfWeek = u16(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  local->hour = u16(rest / 3600);
  local->minute = u16(rest / 60 % 60);
  local->second = u16(rest % 60);
  local->milliseconds = utc.milliseconds;
  return 1;
}
