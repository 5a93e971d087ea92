// Days since 1970-01-01 and the proleptic Gregorian dates they fall on, for times before 1970
// too (Howard Hinnant's civil algorithms). Plain arithmetic: safe in a signal handler.
#pragma once

#include "platform/types.h"

namespace platform {

struct CivilDate {
  i64 year = 1970;
  i32 month = 1;  // 1..12
  i32 day = 1;    // 1..31
};

// The day number of a date; month 1..12 and day 1..31.
i64 DaysFromCivil(i64 year, i64 month, i64 day);
CivilDate CivilFromDays(i64 days);
// 0 for Sunday .. 6 for Saturday.
i32 WeekdayOfDays(i64 days);

// A time in seconds since 1970-01-01 as its day and the seconds into that day (0..86399).
struct DayAndSecond {
  i64 days = 0;
  i64 second = 0;
};
DayAndSecond SplitDays(i64 seconds);

}  // namespace platform
