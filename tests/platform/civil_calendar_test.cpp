// Day numbers and dates both ways, across the leap rules, the eras and 1970 itself.
#include "platform/civil_calendar.h"

#include <gtest/gtest.h>

namespace {

// One day in both forms: its number counted from 1 January 1970, negative before that, and its
// date.
struct DayCase {
  i64 days;
  i64 year;
  i32 month;
  i32 day;
  i32 weekday;  // 0 Sunday
};

// The pairs straddle the leap rules: 2000 divides by 400 and has a 29 February (11016, then
// 11017), while in 1900 day -25509 is 28 February and -25508 is already 1 March. Year 0 is a valid
// year here.
constexpr DayCase kDays[] = {
    {0, 1970, 1, 1, 4},          {-1, 1969, 12, 31, 3},      {59, 1970, 3, 1, 0},
    {11016, 2000, 2, 29, 2},     {11017, 2000, 3, 1, 3},     {-25508, 1900, 3, 1, 4},
    {-25509, 1900, 2, 28, 3},    {20807, 2026, 12, 20, 0},   {-134774, 1601, 1, 1, 1},
    {2932896, 9999, 12, 31, 5},  {-719468, 0, 3, 1, 3},
};

TEST(CivilCalendar, DaysAndDatesAgreeBothWays) {
  for (const DayCase& c : kDays) {
    const platform::CivilDate date = platform::CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.year) << c.days;
    EXPECT_EQ(date.month, c.month) << c.days;
    EXPECT_EQ(date.day, c.day) << c.days;
    EXPECT_EQ(platform::DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(platform::WeekdayOfDays(c.days), c.weekday) << c.days;
  }
}

TEST(CivilCalendar, EveryDayOfFourCenturiesFollowsTheOneBefore) {
  // 146097 days are 400 years (400 * 365 + 97 leap days), so the loop covers one full leap cycle
  // on either side of 1970.
  platform::CivilDate previous = platform::CivilFromDays(-146097);
  for (i64 days = -146096; days <= 146097; ++days) {
    const platform::CivilDate date = platform::CivilFromDays(days);
    const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    const bool nextMonth = date.year == previous.year && date.month == previous.month + 1 && date.day == 1;
    const bool nextYear = date.year == previous.year + 1 && date.month == 1 && date.day == 1 && previous.month == 12;
    // ASSERT stops at the first bad day; one wrong rule could otherwise report thousands of
    // failures.
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << days;
    ASSERT_EQ(platform::DaysFromCivil(date.year, date.month, date.day), days);
    previous = date;
  }
}

TEST(CivilCalendar, SecondsSplitIntoTheDayTheyFallIn) {
  struct SplitCase {
    i64 seconds, days, second;
  };
  // The split rounds down, so the second stays within 0 to 86399 before 1970 too: -1 is day -1,
  // second 86399, where plain C++ division would give day 0 and second -1.
  constexpr SplitCase kSplits[] = {{0, 0, 0}, {86399, 0, 86399}, {86400, 1, 0}, {-1, -1, 86399}, {-86400, -1, 0},
                                   {-86401, -2, 86399}};
  for (const SplitCase& c : kSplits) {
    const platform::DayAndSecond split = platform::SplitDays(c.seconds);
    EXPECT_EQ(split.days, c.days) << c.seconds;
    EXPECT_EQ(split.second, c.second) << c.seconds;
  }
}

}  // namespace
