// The texts that reach the status window from other threads while the main thread's frames take
// them in, as in a game: messages printed on the network worker go through the message log's
// locked queue, and the scripts on the logic thread add console displays to the locked list and
// queue their texts for the frame. Every last text lands in its control, and the hand-overs run
// under ThreadSanitizer here.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "hud/game_interface_console_texts.h"
#include "hud/interface_windows_fixture.h"
#include "hud/message_log.h"

namespace {

using namespace testing_support;

constexpr int kTextsPerThread = 2000;
constexpr i32 kFirstConsoleDisplayId = 8485;

CWideString Numbered(const char* prefix, int n) {
  const std::string text = prefix + std::to_string(n);
  return CWideString(std::u16string(text.begin(), text.end()).c_str());
}

class HudTextsThreadsTest : public InterfaceWindowsTest {
 protected:
  HudTextsThreadsTest() { LoadSkins(); }
  CWideString DisplayText(i32 world, i32 index) {
    const i32 id = gameInterface->consoleLines[world][index].controlId;
    return ItemText(id != -1 ? StatusWindow.Get() : nullptr, id);
  }
};

// The worker prints while the frames drain the queue into line controls and read the kept
// copies; a flood between two frames may drop the oldest, never the newest.
TEST_F(HudTextsThreadsTest, MessagesPrintedOnAWorkerReachTheLogWhileFramesDrainIt) {
  BuildWindows();
  std::atomic<bool> go{false}, done{false};
  std::thread worker([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kTextsPerThread; ++i) ShowGameMessage(Numbered("message ", i).Text());
    done.store(true);
  });
  i32 drained = 0;
  bool keptKnown = true;
  go.store(true);
  while (!done.load()) {
    drained += DrainGameMessages();
    const i32 kept = GetGameMessageCount();
    if (kept > 0) keptKnown = keptKnown && Narrow(GetGameMessage(kept - 1)).rfind("message ", 0) == 0;
  }
  worker.join();
  drained += DrainGameMessages();
  EXPECT_TRUE(keptKnown);
  EXPECT_GT(drained, 0);
  EXPECT_LE(drained, kTextsPerThread);
  const std::string last = "message " + std::to_string(kTextsPerThread - 1);
  EXPECT_EQ(Narrow(GetGameMessage(GetGameMessageCount() - 1)), last);
  ASSERT_GT(GetMessageLogLineCount(), 0);
  EXPECT_EQ(Narrow(GetMessageLogLineText(GetMessageLogLineCount() - 1)), last);
}

// The logic thread adds displays and sets their texts and the bar's label while the frames apply
// the queued changes, which rebuild the displays' controls as new ones come; a removal it asks
// for last is applied by the frame after.
TEST_F(HudTextsThreadsTest, TextsTheLogicThreadSetsReachTheControlsWhileFramesApplyThem) {
  session.mask = kMaskLabelByScripts;
  BuildWindows();
  std::atomic<bool> go{false}, done{false};
  i32 first = -1, extra = -1;
  std::thread logic([&] {
    while (!go.load()) std::this_thread::yield();
    first = ScriptAddConsoleTextDisplay(0, 0, 0, 50, 0);
    for (int i = 0; i < kTextsPerThread; ++i) {
      if (i % 200 == 0) {
        extra = ScriptAddConsoleTextDisplay(0, 1 + i / 200, 50, 50, 0);
        ScriptSetConsoleText(0, extra, Numbered("extra ", i));
      }
      ScriptSetConsoleText(0, first, Numbered("text ", i));
      ScriptSetToolbarText(0, 0, Numbered("label ", i));
    }
    ScriptRemoveConsoleTextDisplay(0, extra);
    done.store(true);
  });
  // Each frame applies the changes, then reads what it would draw: the first display's control
  // (the first id) and the bar's label.
  go.store(true);
  bool shownKnown = true;
  const auto known = [](const CWideString& text, const char* prefix) {
    return text.IsEmpty() || Narrow(text).rfind(prefix, 0) == 0;
  };
  while (!done.load()) {
    RunQueuedScriptTexts();
    gameInterface->GetConsoleRowCount();
    shownKnown = shownKnown && known(ItemText(StatusWindow.Get(), kFirstConsoleDisplayId), "text ") &&
                 known(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel), "label ");
  }
  logic.join();
  RunQueuedScriptTexts();
  EXPECT_TRUE(shownKnown);
  ASSERT_EQ(first, 0);
  const int last = kTextsPerThread - 1;
  EXPECT_EQ(Narrow(DisplayText(0, first)), "text " + std::to_string(last));
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kBarWorldLabel)), "label " + std::to_string(last));
  ASSERT_EQ(extra, kTextsPerThread / 200);
  EXPECT_EQ(Narrow(DisplayText(0, extra - 1)), "extra " + std::to_string(last / 200 * 200 - 200));
  EXPECT_EQ(gameInterface->consoleLines[0][extra].controlId, -1) << "the removed display has no control";
}

}  // namespace
