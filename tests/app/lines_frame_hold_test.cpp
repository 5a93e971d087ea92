// SPDX-License-Identifier: GPL-3.0-or-later
// Console lines run where no frame's body is under way hold the frame against the logic thread's
// passes, whose settings they change; the commands that wait for a free frame still run at once
// there, and a command's own hold inside them counts as held.
#include "app/logic_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/input_console.h"
#include "app/main_window.h"
#include "app/put_off_lines.h"
#include "app/scripted_pointer.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "support/temp_folder.h"

namespace {

// What a thread beside this one finds: the frame is free for a logic pass.
bool FrameFreeForAPass() {
  bool free = false;
  std::thread pass([&free] {
    free = FrameSemaphore().Wait(0);
    if (free) FrameSemaphore().Release();
  });
  pass.join();
  return free;
}

struct CSeen {
  bool passCouldRun;
  bool holdsFrame;
  bool operator==(const CSeen&) const = default;
};

std::vector<CSeen>& Seen() {
  static std::vector<CSeen> seen;
  return seen;
}

i32 Probe(const char*) {
  Seen().push_back({FrameFreeForAPass(), HoldsFrame()});
  return 1;
}

// Puts its own line off for the next frame, where it is the probe.
i32 ProbeLater(const char* argument) {
  static bool putOff = false;
  putOff = !putOff;
  return putOff ? PutOffUntilFrameFree(argument) : Probe(argument);
}

TEST(LinesFrameHoldTest, TheLinesHoldKeepsPassesOutYetCountsAsAFreeFrame) {
  ASSERT_TRUE(FrameFreeForAPass());
  {
    CLinesFrameHold lines;
    EXPECT_FALSE(FrameFreeForAPass());
    EXPECT_FALSE(HoldsFrame()) << "a start or load in a line runs at once";
    {
      CFrameHold command;
      EXPECT_TRUE(HoldsFrame()) << "a start inside a command's own hold waits for a free frame";
      CLinesFrameHold nested;
      EXPECT_TRUE(HoldsFrame());
    }
    EXPECT_FALSE(HoldsFrame());
    EXPECT_FALSE(FrameFreeForAPass()) << "the command's nested hold gives nothing back";
  }
  EXPECT_TRUE(FrameFreeForAPass());
  {
    CFrameHold body;
    CLinesFrameHold lines;
    EXPECT_TRUE(HoldsFrame()) << "lines run in a frame's body leave it held";
  }
  EXPECT_FALSE(HoldsFrame());
  EXPECT_TRUE(FrameFreeForAPass());
}

class LinesAtFrameStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
    ASSERT_NE(CreateMainWindow(kMainWindowWidth, kMainWindowHeight), 0u);
    platform::SimulateActivation(mainWindow);
    ASSERT_TRUE(platform::AcquireKeyboard(mainWindow));
    ResetConsole();
    ClearFrameLines();
    ASSERT_EQ(RegisterScriptedPointerEntries(), 8);
    ASSERT_EQ(RegisterInputConsoleEntries(), 19);
    CConsoleEntry probes[2];
    probes[0].InitStringFunction("Probe", Probe);
    probes[1].InitStringFunction("ProbeLater", ProbeLater);
    ASSERT_EQ(RegisterConsoleEntries(probes, 2), 2);
    Seen().clear();
  }
  void TearDown() override {
    platform::UnacquireKeyboard();
    ClearFrameLines();
    ResetConsole();
  }
  testing_support::TempFolder folder;  // the console's history goes to its settings
};

// Each way the frame loop runs console lines before it takes the frame for its body.
TEST_F(LinesAtFrameStartTest, EveryLineRunnerHoldsTheFrameAndLeavesItFreeForCommands) {
  const struct {
    const char* runner;
    void (*queue)();
    void (*run)();
  } cases[] = {
      {"AtFrame", [] { ConsoleExecuteLine("AtFrame 0 Probe line", false); }, [] { RunLinesDueAtFrame(0); }},
      {"put off", [] { ConsoleExecuteLine("ProbeLater line", false); }, [] { RunLinesPutOffForTheFrame(); }},
      {"AfterInput", [] { ConsoleExecuteLine("AfterInput Probe line", false); }, [] { PlayScriptedInput(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runner);
    Seen().clear();
    c.queue();
    ASSERT_TRUE(Seen().empty());
    c.run();
    EXPECT_EQ(Seen(), (std::vector<CSeen>{{false, false}}));
    EXPECT_TRUE(FrameFreeForAPass()) << "given back after the lines";
  }
}

}  // namespace
