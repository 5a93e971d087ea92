// The shell's console entries: the tick rate's range refuses 0, the frame rates, quitting.
#include "app/shell_console.h"

#include <gtest/gtest.h>

#include <string>

#include "app/frame_loop.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "core/console.h"
#include "platform/window.h"
#include "render_world/engine_core_console.h"
#include "support/temp_folder.h"

namespace {

// What the console has written since the last clear. Capture receives nothing but the text, so the
// result has to live outside the fixture, and tests clear it before a line whose reply they
// compare.
std::string output;

void Capture(const char16_t* text) {
  char narrow[512];
  WideToNarrow(text, narrow, sizeof narrow);
  // Appends, so a reply that arrives in several pieces still compares as one string.
  output += narrow;
}

class ShellConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ASSERT_EQ(RegisterShellConsoleEntries(), 6);
    Console().SetOutputListener(Capture, nullptr);
    // The tests count on the defaults this restores, such as the tick rate of 20 that a refused
    // line must leave alone.
    ResetLoopTiming(loopTiming, 1000);
    GameSession().gameMode = kGameModeFrontEnd;
    output.clear();
  }
  void TearDown() override {
    ResetConsole();
    // These are globals; a quit request left standing would carry over into the next test.
    quitAfterFrames = 0;
    loopTiming.quitMarker = 0;
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) {
    }
  }
  testing_support::TempFolder folder;  // the console's history goes to its settings
};

TEST_F(ShellConsoleTest, TickRateRangeRefusesZeroAndFastRates) {
  for (const char* line : {"TickRate 0", "TickRate 4", "TickRate 51"}) {
    output.clear();
    ConsoleExecuteLine(line, false);
    EXPECT_EQ(output, "Value not in range\n") << line;
    EXPECT_EQ(loopTiming.tickRate.load(), 20u) << line;
  }
  output.clear();
  // The name matches in lower case too. At 50 ticks a second the interval is 1,000,000 / 50 =
  // 20,000 microseconds.
  ConsoleExecuteLine("tickrate 50", false);
  EXPECT_EQ(output, "TickRate(50) -> 1\n");
  EXPECT_EQ(loopTiming.tickRate.load(), 50u);
  EXPECT_EQ(loopTiming.tickInterval.load(), 20'000u);
  EXPECT_EQ(loopTiming.userTickRate.load(), 50u);
}

TEST_F(ShellConsoleTest, ApplyingTheRateAgainRestartsTheTiming) {
  // Cleared first, so the 1 below can only come from the command.
  loopTiming.restartTickTiming = 0;
  ConsoleExecuteLine("ApplyTickRate", false);
  EXPECT_EQ(loopTiming.restartTickTiming.load(), 1u);
  EXPECT_EQ(loopTiming.tickRate.load(), 20u);
}

TEST_F(ShellConsoleTest, FrameRates) {
  // Both rates are kept as microseconds per frame: 1,000,000 / 100 = 10,000 and 1,000,000 / 1 =
  // 1,000,000. A rate of 0 has no such interval.
  ConsoleExecuteLine("MaxFrameRate 100", false);
  ConsoleExecuteLine("MinFrameRate 1", false);
  EXPECT_EQ(loopTiming.frameInterval.load(), 10'000u);
  EXPECT_EQ(loopTiming.catchUpDeadline.load(), 1'000'000u);
  output.clear();
  ConsoleExecuteLine("MinFrameRate 0", false);
  EXPECT_EQ(output, "Value not in range\n");
  EXPECT_EQ(loopTiming.minFrameRate.load(), 1u);
}

TEST_F(ShellConsoleTest, QuitAtOnceOrAfterFrames) {
  ConsoleExecuteLine("QuitAfterFrames 30", false);
  EXPECT_EQ(quitAfterFrames, 30u);
  EXPECT_NE(loopTiming.quitMarker.load(), kQuitMarker);
  ConsoleExecuteLine("Quit", false);
  EXPECT_EQ(loopTiming.quitMarker.load(), kQuitMarker);
}

}  // namespace

namespace {

TEST(AllConsoleEntries, TheFramesFortyTwoEntriesAllRegisterInTheirOrder) {
  testing_support::TempFolder folder;
  ResetConsole();
  RegisterAllConsoleEntries();
  const CConsoleEntry* first = Console().FindEntry("ShowLogos");
  ASSERT_NE(first, nullptr);
  // The search ends because FindEntry has just returned an entry of this console. An entry missing
  // or added in between would shift the last name checked below.
  i32 index = 0;
  while (Console().GetEntry(index) != first) ++index;
  ASSERT_LT(index + kEngineCoreConsoleEntryCount - 1, Console().GetEntryCount());
  EXPECT_EQ(std::string(Console().GetEntry(index + kEngineCoreConsoleEntryCount - 1)->GetName().Text()),
            "ReloadLevelEnvironment");
  ResetConsole();
}

}  // namespace
