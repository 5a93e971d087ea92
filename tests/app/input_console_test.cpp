// The console's scripted hand: a click's press and release are played in frames of their own,
// and the release is stamped as a hand makes it, however long those frames took; a held button
// stays down until released; typed text reaches the window as characters, in its turn among the
// other steps.
#include "app/input_console.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/main_window.h"
#include "core/console.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "support/temp_folder.h"

namespace {

class InputConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
    ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
    platform::SimulateActivation(mainWindow);
    ASSERT_TRUE(platform::AcquireMouse(mainWindow));
    ASSERT_TRUE(platform::AcquireKeyboard(mainWindow));
    ResetConsole();
    ASSERT_EQ(RegisterInputConsoleEntries(), 19);
  }
  void TearDown() override {
    platform::ReleaseSimulatedTickCount();
    platform::UnacquireKeyboard();
    platform::UnacquireMouse();
    ResetConsole();
  }
  // The left button's records since the last read: {pressed, time}.
  static std::vector<std::pair<bool, u32>> LeftButtonRecords() {
    platform::InputRecord records[platform::kInputBufferRecords];
    u32 count = platform::kInputBufferRecords;
    EXPECT_TRUE(platform::Succeeded(platform::ReadMouseRecords(records, &count)));
    std::vector<std::pair<bool, u32>> out;
    for (u32 i = 0; i < count; ++i)
      if (records[i].offset == platform::kMouseOffsetLeft) out.emplace_back(records[i].data != 0, records[i].time);
    return out;
  }
  testing_support::TempFolder folder;  // the console's history goes to its settings
};

// A click is a move, a press and a release, a frame each. Between fast frames the release keeps
// its own time; after a frame of most of a second (a loaded machine) it is still 50 ms after the
// press, well within what the input system counts as a click.
TEST_F(InputConsoleTest, AClicksReleaseFollowsItsPressAsAHandsWouldHoweverLongTheFrame) {
  const struct {
    u32 frameMs;
    u32 heldMs;
  } cases[] = {{20, 20}, {900, 50}};
  u32 now = 100000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameMs);
    LeftButtonRecords();
    ConsoleExecuteLine("ClickAt 100,100", false);
    for (u32 frame = 0; frame < 3; ++frame) {
      platform::SetSimulatedTickCount(now += frame == 2 ? c.frameMs : 20);
      PlayScriptedInput();
    }
    const auto records = LeftButtonRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].first);
    EXPECT_FALSE(records[1].first);
    EXPECT_EQ(records[1].second - records[0].second, c.heldMs);
  }
}

// A held button stays down through the frames that follow, whatever else the script plays
// meanwhile, until its release: what the drag shows while it lasts can be looked at.
TEST_F(InputConsoleTest, AHeldButtonStaysDownUntilItsRelease) {
  platform::SetSimulatedTickCount(200000);
  LeftButtonRecords();
  ConsoleExecuteLine("HoldButton 100,100", false);
  ConsoleExecuteLine("MoveTo 300,200", false);
  ConsoleExecuteLine("WaitFrames 5", false);
  ConsoleExecuteLine("ReleaseButton 300,200", false);
  std::vector<std::pair<bool, u32>> changes;  // {down, frame}
  for (u32 frame = 0; frame < 16; ++frame) {
    PlayScriptedInput();
    for (const auto& record : LeftButtonRecords()) changes.emplace_back(record.first, frame);
  }
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].first);
  EXPECT_FALSE(changes[1].first);
  EXPECT_GT(changes[1].second - changes[0].second, 5u) << "released only after the wait";
  EXPECT_FALSE(ScriptedInputWaiting());
  ConsoleExecuteLine("HoldButton 100", false);
  EXPECT_FALSE(ScriptedInputWaiting()) << "a pixel needs both coordinates";
}

// Text typed after a wait arrives in the frame after the wait, every character (a format's
// signs and the code page's own letters too) one character message, in order.
TEST_F(InputConsoleTest, TypedTextReachesTheWindowAsItsCharactersInItsTurn) {
  platform::WindowMessage message;
  while (platform::PeekMessage(&message, true)) {
  }
  ConsoleExecuteLine("WaitFrames 1", false);
  ConsoleExecuteLine("TypeText  50%d Game:2300 \xE9", false);
  ConsoleExecuteLine("TypeText", false);  // nothing to type: nothing queued
  auto typed = [] {
    std::u16string text;
    platform::WindowMessage m;
    while (platform::PeekMessage(&m, true))
      if (m.window == mainWindow && m.message == platform::kMessageChar) text += char16_t(m.wParam);
    return text;
  };
  PlayScriptedInput();
  PlayScriptedInput();
  EXPECT_EQ(typed(), u"") << "still waiting";
  platform::InputRecord records[platform::kInputBufferRecords];
  u32 count = platform::kInputBufferRecords;
  ASSERT_TRUE(platform::Succeeded(platform::ReadKeyboardRecords(records, &count)));
  PlayScriptedInput();
  EXPECT_EQ(typed(), u"50%d Game:2300 \u00E9");
  // The interface reads characters from the keys' down records: each carries its own.
  count = platform::kInputBufferRecords;
  ASSERT_TRUE(platform::Succeeded(platform::ReadKeyboardRecords(records, &count)));
  std::string carried;
  for (u32 i = 0; i < count; ++i)
    if (records[i].data & 0x80) carried.append(reinterpret_cast<const char*>(records[i].typed), records[i].typedCount);
  EXPECT_EQ(carried, "50%d Game:2300 \xE9");
  PlayScriptedInput();
  EXPECT_EQ(typed(), u"");
}

}  // namespace
