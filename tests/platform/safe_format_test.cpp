// The signal-safe formatter against the C library's results, and the asctime form.
#include "platform/safe_format.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <string>

namespace {

// Runs each format through FormatSignalSafe and snprintf and expects equal text, then does the
// same for FormatAsctime against asctime_r. The C library thus supplies the expected results, and
// each argument's type must fit its conversion. The exception is the capacity test, which uses
// fixed strings.
TEST(SafeFormat, MatchesTheCLibrary) {
  char ours[128];
  char theirs[128];
  const auto check = [&](const char* format, auto... args) {
    platform::FormatSignalSafe(ours, sizeof ours, format, args...);
    std::snprintf(theirs, sizeof theirs, format, args...);
    EXPECT_STREQ(ours, theirs) << format;
  };
  check("Code: %x", 0xC0000005u);
  check("0x%08x|0x%08X", 0x1234u, 0xabcdu);
  check("0x%08llx", 0x7FFF12345678ull);
  check("%d %i %u", -42, 0, 4000000000u);
  // The smallest 64-bit value has no positive counterpart, so a formatter that simply negates it
  // would overflow.
  check("%lld", static_cast<long long>(-9223372036854775807LL - 1));
  check("%5d|%-5d|%05d", 42, 42, -42);
  check("%s|%8s|%-8s|%.3s", "abc", "abc", "abc", "abcdef");
  check("%c%c 100%%", 'o', 'k');
  check("%zu %hu %lx", size_t(7), static_cast<unsigned short>(65535), 0xFFFFFFFFFFul);
}

TEST(SafeFormat, CutsAtTheCapacity) {
  char out[8];
  // The whole text has 12 characters; 7 and the terminator fit. The result counts what was
  // written, unlike snprintf, which would return 12.
  EXPECT_EQ(platform::FormatSignalSafe(out, sizeof out, "%s-%d", "abcdef", 12345), 7u);
  EXPECT_STREQ(out, "abcdef-");
  char one[1];
  EXPECT_EQ(platform::FormatSignalSafe(one, sizeof one, "x"), 0u);
  EXPECT_STREQ(one, "");
}

TEST(SafeFormat, AsctimeFormMatchesTheCLibrary) {
  // Includes 29 February 2000, the last second of 2099 and a time before 1970.
  const i64 times[] = {0, 116000000, 951782400, 1700000000, 4102444799, -86401};
  for (const i64 seconds : times) {
    const time_t when = time_t(seconds);
    tm broken{};
    gmtime_r(&when, &broken);
    char expected[32];
    asctime_r(&broken, expected);
    std::string theirs(expected);
    theirs.pop_back();  // its line feed
    char ours[platform::kAsctimeLength + 1];
    platform::FormatAsctime(seconds, ours);
    EXPECT_EQ(ours, theirs) << seconds;
  }
}

}  // namespace
