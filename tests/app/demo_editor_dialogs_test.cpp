// The editor's menu on the demo data as a person sees it in the editor's own frame: the
// new-level dialog, the level list with the shipped level and the one the editor saved
// (its green star), the level's properties and the question on unsaved changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::DemoFramesTest;

class DemoEditorDialogsTest : public DemoFramesTest {};

TEST_F(DemoEditorDialogsTest, TheMenusDialogsOpenOverTheEditorsFrame) {
  const struct {
    const char* steps;
    const char* golden;
    const char* traced;
    u32 consoleWidth = 50;  // how much of the console's lines the dialog leaves in view
  } kCases[] = {
      {"AtFrame 1 EditorMenu 40352\n", "editor_new_level_dialog.png", "Editor menu command 40352"},
      // Alt+F1 saves the opened level into the editor's folder, then the list shows both.
      {"EditorMenu 40324\nAtFrame 1 EditorMenu 40353\n", "editor_level_list.png", "Editor menu command 40353"},
      {"AtFrame 1 EditorMenu 40355\n", "editor_properties_dialog.png", "Editor menu command 40355"},
      // Roughened, the level has changes: New asks about them first. The editor takes one queued
      // command a tick, and the start leaves four queued ahead of the roughening: with the two
      // ticks above, three more make sure it has run before the menu command, however few ticks
      // the logic thread found time for.
      {"EditorCommand 363\nRunTicks 3\nAtFrame 1 EditorMenu 40352\n", "editor_save_changes_question.png",
       "Editor menu command 40352", 240},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.golden);
    const std::vector<testing_support::RgbImage> frames =
        Frames(std::string("StartEditor DemoLand\nRunTicks 2\nSetCamera 48,48,20,0,40\nCaptureWidth 640\n"
                           "CaptureHeight 480\nCaptureFrames 12\nQuitAfterFrames 16\n") +
                   c.steps,
               {11});
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    EXPECT_NE(trace.find(c.traced), std::string::npos) << trace;
    ASSERT_GT(frames[0].width, 0u) << trace;
    // The console's lines left of the dialog leave by the clock, which the frames do not keep.
    EXPECT_TRUE(testing_support::MatchesGoldenMasked(
        testing_support::SourceTreePath(std::string("tests/app/goldens/") + c.golden), frames[0], {{0, 28, c.consoleWidth, 124}}));
  }
}

}  // namespace
