// OLE Automation dates and the short local date and time the user's formats give.
#include "platform/locale_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <limits>

namespace {

// Converts OLE dates to Unix seconds, takes the seconds out of strftime formats, and formats a
// moment as short local text. Only the last depends on the environment, so that test sets TZ and
// LC_ALL and restores them.
TEST(LocaleTextTest, OleDatesToMoments) {
  // Days count from 30 December 1899: (37257.5 - 25569) * 86400 = 1009886400. A negative date's
  // fraction still runs forward, so -1.25 is one day back and then 6 hours on.
  const struct {
    double date;
    i64 seconds;
  } cases[] = {{25569.0, 0},
               {37257.5, 1009886400},      // 1 January 2002, 12:00
               {0.0, -2209161600},         // 30 December 1899
               {-1.25, -2209161600 - 86400 + 6 * 3600},  // 29 December 1899, 06:00
               {2958465.5, 253402257600}};  // 31 December 9999, 12:00
  for (const auto& c : cases) {
    i64 seconds = 0;
    ASSERT_TRUE(platform::OleDateToUnixSeconds(c.date, &seconds)) << c.date;
    EXPECT_EQ(seconds, c.seconds) << c.date;
  }
  i64 seconds = 0;
  // The first two lie just past either end of the range.
  for (double refused : {2958466.0, -657435.0, std::nan(""),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(platform::OleDateToUnixSeconds(refused, &seconds)) << refused;
  }
}

TEST(LocaleTextTest, TimeFormatsLoseTheirSeconds) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {{"%H:%M:%S", "%H:%M"},   {"%T", "%H:%M"},         {"%r", "%I:%M %p"},
               {"%H.%M.%S %Z", "%H.%M %Z"}, {"%l:%M:%S %p", "%l:%M %p"}, {"%H:%M", "%H:%M"},
               {"%%S", "%%S"}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::TimeFormatWithoutSeconds(c.format), c.expected) << c.format;
  }
}

TEST(LocaleTextTest, ShortDateAndTimeInTheCLocaleAtUtc) {
  const char* tz = getenv("TZ");
  const char* all = getenv("LC_ALL");
  // setenv may invalidate what getenv returned, so the values are copied; the old pointers then
  // only tell unset from empty.
  const std::string keptTz = tz ? tz : "";
  const std::string keptAll = all ? all : "";
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  tzset();
  EXPECT_EQ(platform::FormatLocalShortDateTime(1009886400), "01/01/02 12:00");
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC, in POSIX's sign
  tzset();
  EXPECT_EQ(platform::FormatLocalShortDateTime(1009886400), "01/01/02 14:00");
  if (tz) setenv("TZ", keptTz.c_str(), 1); else unsetenv("TZ");
  if (all) setenv("LC_ALL", keptAll.c_str(), 1); else unsetenv("LC_ALL");
  tzset();
}

}  // namespace
