// The version text and the local-time conversion.
#include "app/app_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

TEST(AppHelpersTest, VersionText) {
  struct Case {
    CProductVersion version;
    const char* text;
  };
  for (const Case& c : {Case{{1, 2, 0, 0}, "1.2"}, Case{{1, 2, 3, 4}, "1.2.3.4"},
                        Case{{1, 2, 3, 0}, "1.2.3"}, Case{{1, 2, 0, 4}, "1.2.0.4"}}) {
    EXPECT_EQ(FormatVersionText(c.version), c.text);
  }
  std::string text;
  // The module's own text has to be the formatted kProductVersion, so this holds when the version
  // is raised and no literal needs changing.
  EXPECT_EQ(GetModuleVersionText(&text), 1);
  EXPECT_EQ(text, FormatVersionText(kProductVersion));
}

class LocalTimeTest : public ::testing::Test {
 protected:
  // Whether TZ was set is kept apart from its text, since an unset zone and an empty one are
  // different states to restore. Each change of TZ needs tzset() after it, or the C library may go
  // on with the old rules.
  void SetUp() override {
    const char* zone = getenv("TZ");
    savedZone = zone ? zone : "";
    hadZone = zone != nullptr;
    // POSIX counts offsets westward, so CET-1 is one hour ahead of UTC. Summer time runs from the
    // last Sunday of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone) {
      setenv("TZ", savedZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string savedZone;
  bool hadZone = false;
};

TEST_F(LocalTimeTest, ZoneOffsetsAndDateChanges) {
  struct Case {
    CSystemTime utc;
    CSystemTime local;
  };
  // The third field is the weekday, left 0 in every input although 31 January 2024 was a
  // Wednesday, so the expected 4 (Thursday, 1 February) has to come from the date.
  const Case cases[] = {
      // Winter: one hour ahead; the day and the weekday move past midnight.
      {{2024, 1, 0, 31, 23, 30, 0, 250}, {2024, 2, 4, 1, 0, 30, 0, 250}},
      // Summer: two hours ahead.
      {{2024, 7, 0, 1, 12, 0, 59, 0}, {2024, 7, 1, 1, 14, 0, 59, 0}},
      // A leap day.
      {{2024, 2, 0, 28, 23, 0, 0, 0}, {2024, 2, 4, 29, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CSystemTime local;
    ASSERT_EQ(UtcToLocalTime(c.utc, &local), 1);
    EXPECT_EQ(local.year, c.local.year);
    EXPECT_EQ(local.month, c.local.month);
    EXPECT_EQ(local.day, c.local.day);
    EXPECT_EQ(local.dayOfWeek, c.local.dayOfWeek);
    EXPECT_EQ(local.hour, c.local.hour);
    EXPECT_EQ(local.minute, c.local.minute);
    EXPECT_EQ(local.second, c.local.second);
    EXPECT_EQ(local.milliseconds, c.local.milliseconds);
  }
}

TEST_F(LocalTimeTest, InvalidTimesAreRefused) {
  CSystemTime local;
  // 29 February in a year without one, month 13, hour 24, and a year before 1601, where Windows
  // file times begin.
  for (const CSystemTime& bad :
       {CSystemTime{2023, 2, 0, 29, 0, 0, 0, 0}, CSystemTime{2024, 13, 0, 1, 0, 0, 0, 0},
        CSystemTime{2024, 1, 0, 1, 24, 0, 0, 0}, CSystemTime{1600, 1, 0, 1, 0, 0, 0, 0}}) {
    EXPECT_EQ(UtcToLocalTime(bad, &local), 0);
  }
}

}  // namespace
