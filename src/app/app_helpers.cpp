// Version text, staying awake and local time.
#include "app/app_helpers.h"

#include <cstdio>

#include "platform/civil_calendar.h"
#include "platform/clock.h"

namespace {

// The weekday is not tested, since UtcToLocalTime works it out anew. The month must pass its test
// before it indexes the table below.
bool IsValid(const CSystemTime& t) {
  static const u8 kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > kMonthDays[t.month - 1]) return false;
  // The table allows 29 days in February, so the leap rule only has to turn down that one day: 29
  // February passes in 2000 and fails in 1900.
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
  const i64 seconds = platform::DaysFromCivil(utc.year, utc.month, utc.day) * 86400 + utc.hour * 3600 +
                      utc.minute * 60 + utc.second;
  // The offset is added before the split, so the date follows the clock: 23:30 UTC with an offset
  // of one hour becomes 00:30 on the next day.
  const platform::DayAndSecond time = platform::SplitDays(seconds + platform::LocalTimeOffset(seconds));
  const platform::CivilDate date = platform::CivilFromDays(time.days);
  const i64 rest = time.second;
  local->year = u16(date.year);
  local->month = u16(date.month);
  local->day = u16(date.day);
  local->dayOfWeek = u16(platform::WeekdayOfDays(time.days));
  // The second of the day is taken apart here: 5025 gives 1 hour, 23 minutes and 45 seconds.
  local->hour = u16(rest / 3600);
  local->minute = u16(rest / 60 % 60);
  local->second = u16(rest % 60);
  local->milliseconds = utc.milliseconds;
  return 1;
}
