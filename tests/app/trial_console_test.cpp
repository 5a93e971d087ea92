// The trial entries refuse what they cannot use and write nowhere outside the output folder.
#include "app/trial_console.h"

#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace {

using testing_support::ConsoleOutput;

// Types lines into the console and compares everything it prints with the expected answer. Each
// test starts from a reset console with the four trial entries registered and its output captured
// in a shared buffer.
class TrialConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_EQ(RegisterTrialConsoleEntries(), 4);
    Console().SetOutputListener(testing_support::CaptureConsoleOutput, nullptr);
  }
  void TearDown() override {
    // Comes before the reset, while the entry can still be called: the table's NetRobot 7 40 is
    // accepted.
    ConsoleExecuteLine("NetRobot 1 0", false);
    ResetConsole();
  }
  testing_support::TempFolder folder;  // the console's history goes to its settings
};

TEST_F(TrialConsoleTest, EachEntryRefusesArgumentsItCannotUse) {
  // NetRobot 7 40 answers 1 while 7 2000000 answers 0, so the refusal hangs on the second value. A
  // bare NetStepLog gets a message instead of a result.
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"NetRobot 7", "NetRobot(\"7\") -> 0\n"},
      {"NetRobot 7 40 9", "NetRobot(\"7 40 9\") -> 0\n"},
      {"NetRobot seven 40", "NetRobot(\"seven 40\") -> 0\n"},
      {"NetRobot 7 2000000", "NetRobot(\"7 2000000\") -> 0\n"},
      {"NetRobot 7 40", "NetRobot(\"7 40\") -> 1\n"},
      {"NetStepLog ..\\steps.txt", "NetStepLog(\"..\\steps.txt\") -> 0\n"},
      {"NetStepLog", "Not enough arguments\n"},
      {"StateDump 500", "StateDump(\"500\") -> 0\n"},
      {"StateDump 0 dump.txt", "StateDump(\"0 dump.txt\") -> 0\n"},
      {"StateDump 500 C:\\dump.txt", "StateDump(\"500 C:\\dump.txt\") -> 0\n"},
      {"DesyncAtTick 3000", "DesyncAtTick(\"3000\") -> 0\n"},
      {"DesyncAtTick 0 4", "DesyncAtTick(\"0 4\") -> 0\n"},
      {"DesyncAtTick 3000 16", "DesyncAtTick(\"3000 16\") -> 0\n"},
  };
  for (const auto& c : cases) {
    // Without this, earlier answers would stay in the buffer and break the exact comparison.
    ConsoleOutput().clear();
    ConsoleExecuteLine(c.line, false);
    EXPECT_EQ(ConsoleOutput(), c.answer) << c.line;
  }
}

}  // namespace
