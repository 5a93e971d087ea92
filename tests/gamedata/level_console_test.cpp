// Level console entries: registration in one piece, and the handlers on the current world.
#include "gamedata/level_console.h"

#include <gtest/gtest.h>

#include "core/console.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

namespace {

// The console and currentWorld are global. The world is reset after each test because it points to
// a level local to the test.
class LevelConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
  void TearDown() override {
    currentWorld = nullptr;
    ResetConsole();
  }
};

TEST_F(LevelConsoleTest, RegistersAllOnceAndStopsAtADuplicate) {
  EXPECT_EQ(RegisterLevelConsoleEntries(), 12);
  EXPECT_EQ(levelConsoleRegistered, 1);
  // The second run stops at its first entry, already present, and the flag then reports that
  // failed run.
  EXPECT_EQ(RegisterLevelConsoleEntries(), 0);
  EXPECT_EQ(levelConsoleRegistered, 0);
}

// The cases share one level and run in order: 0 reads the border, so it gives 16 at first and 9
// once 9 is set. For the display flags -1 is not stored.
TEST_F(LevelConsoleTest, HandlersReadWithTheirNeutralArgument) {
  CLevel level;
  EXPECT_EQ(SetLevelBorder(5), 0);  // no current world
  currentWorld = &level;
  struct Case {
    i32 (*handler)(i32);
    i32 argument;
    i32 result;
  } cases[] = {
      {SetLevelBorder, 0, 16},        {SetLevelBorder, 9, 9},        {SetLevelBorder, 0, 9},
      {SetLevelSectorSize, 0, 16},    {SetLevelSectorSize, 8, 8},    {SetLevelDisplayFlags, 0, 0},
      {SetLevelDisplayFlags, -1, 0},  {SetLevelDisplayFlags, 0x40, 0x40},
  };
  for (const Case& c : cases) EXPECT_EQ(c.handler(c.argument), c.result) << c.argument;
  EXPECT_EQ(level.borderWidth, 9);
}

}  // namespace
