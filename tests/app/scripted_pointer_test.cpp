// The console's frame lines and pointer: lines wait for their frame and run in the order given,
// the queue has its cap, and the counts chosen land the cursor on the pixel asked wherever the
// interface's scale lets them.
#include "app/scripted_pointer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "gamedata/session_state.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string>& Ran() {
  static std::vector<std::string> lines;
  return lines;
}

i32 Note(const char* argument) {
  Ran().push_back(argument != nullptr ? argument : "");
  return 1;
}

class ScriptedPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ClearFrameLines();
    ASSERT_EQ(RegisterScriptedPointerEntries(), 8);
    CConsoleEntry note;
    note.InitStringFunction("Note", Note);
    ASSERT_EQ(RegisterConsoleEntries(&note, 1), 1);
    Ran().clear();
  }
  void TearDown() override {
    ClearFrameLines();
    ResetConsole();
  }
  testing_support::TempFolder folder;  // the console's history goes to its settings
};

TEST_F(ScriptedPointerTest, LinesRunAtTheirFrameInTheOrderGiven) {
  for (const char* line : {"AtFrame 3 Note c", "AtFrame 1 Note a", "AtFrame 3 Note d", "AtFrame 1 Note b"})
    ConsoleExecuteLine(line, false);
  RunLinesDueAtFrame(0);
  EXPECT_TRUE(Ran().empty());
  RunLinesDueAtFrame(1);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"a", "b"}));
  // A frame the loop skipped still runs what was due by it.
  RunLinesDueAtFrame(5);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"a", "b", "c", "d"}));
  RunLinesDueAtFrame(6);
  EXPECT_EQ(Ran().size(), 4u) << "each line runs once";
}

// A session whose game stands at the tick the test sets.
class CTickedSession : public ISessionState {
 public:
  u32 GameTick() override { return tick; }
  u32 tick = 0;
};

// A line for a tick waits for a game that has reached it: in the front end the last game's tick
// counts for nothing.
TEST_F(ScriptedPointerTest, TickLinesRunOnceTheGameReachesTheirTick) {
  CTickedSession session;
  testing_support::ScopedService<ISessionState> slot{sessionState, session};
  const i32 modeBefore = GameSession().gameMode.load();
  for (const char* line : {"AtTick 200 Note late", "AtTick 100 Note early", "AtFrame 1 Note frame"})
    ConsoleExecuteLine(line, false);
  const struct {
    i32 mode;
    u32 tick;
    std::vector<std::string> ran;
  } steps[] = {{kGameModeFrontEnd, 500, {"frame"}},
               {kGameModeMultiplayer, 99, {"frame"}},
               {kGameModeMultiplayer, 150, {"frame", "early"}},
               {kGameModeSinglePlayer, 200, {"frame", "early", "late"}}};
  for (const auto& step : steps) {
    GameSession().gameMode = step.mode;
    session.tick = step.tick;
    RunLinesDueAtFrame(1);
    EXPECT_EQ(Ran(), step.ran) << step.mode << " at " << step.tick;
  }
  GameSession().gameMode = modeBefore;
}

TEST_F(ScriptedPointerTest, BadLinesAndLinesPastTheCapAreRefused) {
  for (const char* line : {"AtFrame", "AtFrame x Note a", "AtFrame -1 Note a", "AtFrame 4", "AtFrame 4   "})
    ConsoleExecuteLine(line, false);
  RunLinesDueAtFrame(100);
  EXPECT_TRUE(Ran().empty());
  for (i32 n = 0; n < kMaxFrameLines; ++n) ConsoleExecuteLine("AtFrame 2 Note x", false);
  ConsoleExecuteLine("AtFrame 2 Note past", false);
  RunLinesDueAtFrame(2);
  EXPECT_EQ(Ran(), std::vector<std::string>(kMaxFrameLines, "x"));
  ConsoleExecuteLine("AtFrame 3 Note again", false);
  RunLinesDueAtFrame(3);
  EXPECT_EQ(Ran().back(), "again") << "run lines make room";
}

// The interface adds i32(counts x scale) eighths: at 640 pixels wide a count is a pixel (scale
// 8), at 1024 wide 1.6 pixels (12.8), so some pixels lie between two counts and the nearest is
// taken.
TEST(ScriptedPointerCounts, TheCountsLandOnThePixelOrTheNearest) {
  const struct {
    i32 from, pixel;
    float scale;
  } cases[] = {{0, 100, 8.0f},  {800, 0, 8.0f},   {0, 350, 12.8f}, {4096, 109, 12.8f},
               {3200, 704, 12.8f}, {37, 512, 12.8f}, {0, 3, 20.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.pixel << " at " << c.scale);
    const i32 counts = CountsToPixel(c.from, c.pixel, c.scale);
    const i32 at = c.from + i32(float(counts) * c.scale);
    // Within one count of the pixel's middle; on it whenever a count reaches it.
    EXPECT_LE(std::abs(at - (c.pixel * 8 + 4)), i32(c.scale / 2.0f) + 4);
    if (c.scale <= 8.0f) {
      EXPECT_EQ(at / 8, c.pixel);
    }
  }
  EXPECT_EQ(CountsToPixel(0, 10, 8.0f), 10);
  EXPECT_EQ(CountsToPixel(0, 10, 0.0f), 0) << "no scale, no motion";
}

}  // namespace
