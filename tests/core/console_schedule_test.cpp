// Scheduled console lines: the tick prefixes, the ticks they run on, repeats, late and
// malformed lines, and the comma-separated integer lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"

namespace console_test {
namespace {

// Starts each test at tick 100 with the standard entries registered, so a prefix such as +20 means
// tick 120. Passing -1 moves on by one tick, while a given tick becomes the current one.
class ConsoleScheduleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    RegisterStandardEntries();
    RunScheduledConsoleCommands(100);
  }
  // Advances the logic ticks up to and including last.
  void RunUntil(i32 last) {
    while (Console().GetCurrentTick() < last) RunScheduledConsoleCommands(-1);
  }
};

TEST_F(ConsoleScheduleTest, RelativeLineWithPeriodAndCountRunsThatManyTimes) {
  // The three numbers are delay, period and count: 100 + 20 gives 120, then 130 and 140.
  EXPECT_EQ(ConsoleExecuteLine("+20,10,3:ping", false), 1);
  // Two plus signs count from the tick last scheduled, not from the current one: 120 + 5 gives
  // 125.
  EXPECT_EQ(ConsoleExecuteLine("++5:answer", false), 1);
  RunUntil(200);
  const std::vector<std::string> calls = {"ping@120", "answer@125", "ping@130", "ping@140"};
  EXPECT_EQ(gCalls, calls);
  EXPECT_EQ(Console().GetScheduledCount(), 0);
}

// Leaving the count out has the same effect as 0. The run at 160 is the last one up to 165, and
// the line stays queued for its next turn.
TEST_F(ConsoleScheduleTest, CountZeroRepeatsWithoutEnd) {
  EXPECT_EQ(ConsoleExecuteLine("+20,10:ping", false), 1);
  RunUntil(165);
  const std::vector<std::string> calls = {"ping@120", "ping@130", "ping@140", "ping@150",
                                          "ping@160"};
  EXPECT_EQ(gCalls, calls);
  EXPECT_EQ(Console().GetScheduledCount(), 1);
}

TEST_F(ConsoleScheduleTest, AbsoluteTicksAndEqualTicksInQueueOrder) {
  EXPECT_EQ(ConsoleExecuteLine("105:setlevel 1", false), 1);
  EXPECT_EQ(ConsoleExecuteLine("103:setlevel 2", false), 1);
  EXPECT_EQ(ConsoleExecuteLine("105:setlevel 3", false), 1);
  // Blanks around the numbers are accepted and the period may be empty. Without a period, the
  // count of 0 gives a single run, not an endless one.
  EXPECT_EQ(ConsoleExecuteLine("  101 , , 0 :setlevel 4", false), 1);
  RunUntil(110);
  const std::vector<std::string> calls = {"setlevel 4@101", "setlevel 2@103", "setlevel 1@105",
                                          "setlevel 3@105"};
  EXPECT_EQ(gCalls, calls);
}

TEST_F(ConsoleScheduleTest, LateLineIsRefused) {
  EXPECT_EQ(ConsoleExecuteLine("50:ping", false), 0);
  EXPECT_EQ(TakeOutput(), "It's too late\n");
  EXPECT_EQ(ScheduleConsoleCommand(-1, 0, 0, 1, "ping"), 0);
  EXPECT_EQ(TakeOutput(), "It's too late\n");
  EXPECT_EQ(Console().GetScheduledCount(), 0);
}

// The current tick is not too late, so the line is queued. The next walk is already for tick 101,
// however, and drops it without running it. The walk returns 1 when it retires a line and 0 when
// the queue is empty.
TEST_F(ConsoleScheduleTest, LineForTheCurrentTickIsRetiredWithoutRunning) {
  EXPECT_EQ(ConsoleExecuteLine("+0:ping", false), 1);
  EXPECT_EQ(Console().GetScheduledCount(), 1);
  EXPECT_EQ(RunScheduledConsoleCommands(-1), 1);
  EXPECT_EQ(Console().GetScheduledCount(), 0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(RunScheduledConsoleCommands(-1), 0);
}

TEST_F(ConsoleScheduleTest, LineQueuedByARunningLineForTheSameTickRunsInTheSameWalk) {
  // At tick 101 the text "+0:ping" runs and queues ping for that same tick. The walk in progress
  // still reaches the new line, unlike one queued for the current tick between two walks.
  EXPECT_EQ(ConsoleExecuteLine("+1:+0:ping", false), 1);
  EXPECT_EQ(RunScheduledConsoleCommands(-1), 1);
  const std::vector<std::string> calls = {"ping@101"};
  EXPECT_EQ(gCalls, calls);
  EXPECT_EQ(Console().GetScheduledCount(), 0);
}

// Unlike a late line, a malformed prefix prints no message, so 0 is the only sign of failure. "08"
// fails because a leading zero means octal, and "1,2,3,4" because three numbers are the limit.
TEST_F(ConsoleScheduleTest, MalformedLinesFailSilently) {
  for (const char* line : {"12,x:ping", "+-3:ping", "+,5:ping", "+:ping", "1 2:ping",
                           "08:ping", "1,2,3,4:ping", "++x:ping"}) {
    EXPECT_EQ(ConsoleExecuteLine(line, false), 0) << line;
    EXPECT_EQ(TakeOutput(), "") << line;
  }
  EXPECT_EQ(Console().GetScheduledCount(), 0);
}

TEST_F(ConsoleScheduleTest, ExplicitTickSetsTheConsoleTick) {
  EXPECT_EQ(Console().GetCurrentTick(), 100);
  RunScheduledConsoleCommands(-1);
  EXPECT_EQ(Console().GetCurrentTick(), 101);
  ConsoleExecuteLine("+4:ping", false);
  EXPECT_EQ(Console().GetLastScheduledTick(), 105);
  // Jumps from tick 101 straight to 105, and the line due at that tick still runs.
  RunScheduledConsoleCommands(105);
  const std::vector<std::string> calls = {"ping@105"};
  EXPECT_EQ(gCalls, calls);
}

struct IntListCase {
  const char* text;
  i32 stop;  // characters consumed
  i32 values[3];
};

// A value of -1 marks a slot the parser left alone. In "1,2,3,4" it stops at offset 6, past the
// third comma and before the 4, while a bad number such as "5x" consumes nothing.
const IntListCase kIntListCases[] = {
    {"20,10,3", 7, {20, 10, 3}},
    {"20", 2, {20, -1, -1}},
    {",10", 3, {-1, 10, -1}},
    {"0x10 , 2", 8, {16, 2, -1}},
    {"1,,3", 4, {1, -1, 3}},
    {"1,2,3,", 6, {1, 2, 3}},
    {"1,2,3,4", 6, {1, 2, 3}},
    {"08", 0, {-1, -1, -1}},
    {"5x", 0, {-1, -1, -1}},
    {"-3", 0, {-1, -1, -1}},
    {"7 8", 2, {7, -1, -1}},
    {"", 0, {-1, -1, -1}},
};

TEST(ConsoleIntListTest, ParsesUpToNValues) {
  for (const IntListCase& c : kIntListCases) {
    // Refilled for each row, because the parser does not write to the slots of missing numbers.
    i32 values[3] = {-1, -1, -1};
    const char* stop = ParseIntList(c.text, 3, values);
    EXPECT_EQ(stop - c.text, c.stop) << c.text;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.values[i]) << c.text << " " << i;
  }
}

}  // namespace
}  // namespace console_test
