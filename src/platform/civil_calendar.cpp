// The civil calendar's day numbers.
#include "platform/civil_calendar.h"

namespace platform {

i64 DaysFromCivil(i64 year, i64 month, i64 day) {
  // The year is counted from March, so January and February belong to the year before.
  year -= month <= 2;
  // Rounds down for negative years: -1 gives era -1 and year 399 of it, keeping yearOfEra in
  // 0..399.
  const i64 era = (year >= 0 ? year : year - 399) / 400;
  const i64 yearOfEra = year - era * 400;
  // Yields the days before each month counted from March: April is 1, and (153 + 2) / 5 = 31.
  const i64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const i64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(i64 days) {
  days += 719468;
  const i64 era = (days >= 0 ? days : days - 146096) / 146097;
  const i64 dayOfEra = days - era * 146097;
  const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March, so that the leap day ends the year.
  const i64 shiftedMonth = (5 * dayOfYear + 2) / 153;
  CivilDate date;
  date.day = i32(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  date.month = i32(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

// The added 7 keeps the remainder positive before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3, a
// Wednesday.
i32 WeekdayOfDays(i64 days) { return i32(((days % 7) + 7 + 4) % 7); }  // 1970-01-01 was a Thursday

DayAndSecond SplitDays(i64 seconds) {
  DayAndSecond split{seconds / 86400, seconds % 86400};
  // Division truncates towards zero, so -1 first splits into day 0, second -1, then becomes day
  // -1, second 86399.
  if (split.second < 0) {
    split.second += 86400;
    --split.days;
  }
  return split;
}

}  // namespace platform
