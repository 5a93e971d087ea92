// The editor's command queue between its two threads: the main thread makes and posts
// commands (as dialogs do, outside the frame semaphore) while the logic thread runs the
// editor's tick, which takes, executes and frees them. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "terrain_analysis/surface_painting.h"

namespace {

using namespace std::chrono_literals;

TEST(EditorQueueThreads, PostsFromTheMainThreadRunOnTheLogicThreadEachOnce) {
  ResetEditorGlobals();
  const i32 liveBefore = LiveEditorCommands();
  i32 accepted = 0;
  {
    CEditorInterface editor;
    std::atomic<bool> posting{true};
    std::thread logic([&] {
      while (posting.load()) editor.Tick(0);
      while (CountEditorCommands() > 0) editor.Tick(0);
    });
    const auto end = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < end) {
      COrder* command = MakeEditorOrder(kEditorCmdLayerSwitch, 0);
      ASSERT_NE(command, nullptr);
      if (PostEditorCommand(command)) {
        ++accepted;
      } else {
        command->Release();
        std::this_thread::yield();
      }
    }
    posting = false;
    logic.join();
  }
  EXPECT_GT(accepted, 0);
  // Every accepted command flipped switch 0 once.
  EXPECT_EQ(surfaceLayerSwitches.on[0], accepted % 2 == 0 ? 1 : 0);
  EXPECT_EQ(LiveEditorCommands(), liveBefore);
  ResetEditorGlobals();
}

}  // namespace
