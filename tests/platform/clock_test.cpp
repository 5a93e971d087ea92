// The performance counter's rate and order, and the wall clock's time-zone offset.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, RateIsFixedAndNotZero) {
  EXPECT_EQ(platform::GetPerformanceFrequency(), platform::kPerformanceFrequency);
  EXPECT_NE(platform::GetPerformanceFrequency(), 0u);
}

TEST(Clock, CounterNeverGoesBackAndMoves) {
  u64 previous = platform::ReadPerformanceCounter();
  // Equal neighbouring readings are allowed in the loop, so the first one is kept to show at the
  // end that the counter moved at all.
  const u64 first = previous;
  for (int i = 0; i < 100000; ++i) {
    const u64 now = platform::ReadPerformanceCounter();
    ASSERT_GE(now, previous);
    previous = now;
  }
  EXPECT_GT(previous, first);
}

TEST(Clock, LocalOffsetIsWithinAnyTimeZone) {
  // The offset is in seconds, positive east of UTC; time zones run from -12 to +14 hours.
  const i64 offset = platform::LocalTimeOffset(platform::ReadWallClockSeconds());
  EXPECT_LE(offset, 14 * 3600);
  EXPECT_GE(offset, -12 * 3600);
}

}  // namespace
