// The editor's shortcut keys.
#include <gtest/gtest.h>

#include "app/game_session.h"
#include "core/memory_stream.h"
#include "editor/editor_fixture.h"
#include "editor/editor_palette.h"
#include "support/stream_buffers.h"

namespace editor_test {
namespace {

using EditorShortcutTest = EditorTest;

// The command the key posted (its id and parameter), or 0 when it posted none.
std::pair<u32, u32> TakePosted() {
  COrder* order = TakeEditorCommand();
  if (!order) return {0, 0};
  const std::pair<u32, u32> posted{order->commandId, order->parameter};
  order->Release();
  return posted;
}

TEST_F(EditorShortcutTest, KeysPostTheirCommandsByToolMode) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  struct Case {
    const char* what;
    i32 mode;
    i32 shapeOrSize;
    u32 key;
    std::pair<u32, u32> posted;
  };
  const Case cases[] = {
      {"next shape", kToolAltitudes, 3, 0x02, {kEditorCmdShape, 4}},
      {"previous shape", kToolAltitudes, 3, 0x03, {kEditorCmdShape, 2}},
      {"next texture", kToolTextures, 7, 0x02, {kEditorCmdShape, 7}},
      {"no shape for tunnels", kToolTunnels, 0, 0x02, {0, 0}},
      {"range up", kToolAltitudes, 5, 0x4E, {kEditorCmdRange, 6}},
      {"range up at 24", kToolAltitudes, 24, 0x4E, {0, 0}},
      {"range down at 2", kToolAltitudes, 2, 0x4A, {0, 0}},
      {"range down", kToolTunnels, 3, 0x4A, {kEditorCmdRange, 2}},
      {"altitudes page", kToolTextures, 0, 0x1E, {kEditorCmdToolMode, kToolAltitudes}},
      {"cone in another mode", kToolTextures, 0, 0x07, {kEditorCmdToolMode, kToolAltitudes}},
      {"cone", kToolAltitudes, 0, 0x07, {kEditorCmdShape, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor->toolMode = c.mode;
    editor->heightShape = editor->textureKind = c.shapeOrSize;
    editor->heightSize = editor->tunnelSize = c.shapeOrSize;
    EXPECT_EQ(editor->OnKeyDown(c.key, 0), 1);
    EXPECT_EQ(TakePosted(), c.posted);
    EXPECT_EQ(CountEditorCommands(), 0);
  }
}

// The palette file's switches take the altitudes and textures pages away, and their keys with them.
TEST_F(EditorShortcutTest, KeysOfAPageThePaletteSwitchedOffPostNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  const struct {
    const char* switches;
    u32 key;
    std::pair<u32, u32> posted;
  } cases[] = {
      {"TabAltitudes 0\n", 0x1E, {0, 0}},
      {"TabAltitudes 0\n", 0x07, {0, 0}},
      {"TabAltitudes 0\n", 0x14, {kEditorCmdToolMode, kToolTextures}},
      {"TabTextures 0\n", 0x14, {0, 0}},
      {"TabTextures 0\n", 0x1E, {kEditorCmdToolMode, kToolAltitudes}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.switches << std::hex << c.key);
    ResetEditorFeatures();
    CEditorPalette palette;
    OwnedBuffer buffer{std::string(c.switches)};
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_EQ(palette.ReadPaletteFile(stream), 1);
    editor->toolMode = kToolObjects;
    EXPECT_EQ(editor->OnKeyDown(c.key, 0), 1);
    EXPECT_EQ(TakePosted(), c.posted);
  }
  ResetEditorFeatures();
}

TEST_F(EditorShortcutTest, RowsWithoutTheEditorBitAndTakenModifiersDoNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  const u32 tick = GameSession().tickCounter;
  // Trash (0x04), resources (0x13) and zero level (0x19) have no editor bit.
  for (u32 key : {0x04u, 0x13u, 0x19u}) {
    EXPECT_EQ(editor->OnKeyDown(key, 0), 0) << key;
    EXPECT_EQ(CountEditorCommands(), 0);
  }
  EXPECT_EQ(editor->OnKeyDown(0x3F, 0x80), 1);
  EXPECT_EQ(GameSession().tickCounter, tick);
  // Midday: the clock's day part becomes 128 x 64.
  EXPECT_EQ(editor->OnKeyDown(0x3F, 0), 1);
  EXPECT_EQ(GameSession().tickCounter & kTimeOfDayMask, 128u * 64u);
  EXPECT_EQ(editor->OnKeyDown(0x41, 0), 1);
  EXPECT_EQ(GameSession().tickCounter & kTimeOfDayMask, 0u);
}

TEST_F(EditorShortcutTest, AltAndOneReachesTheMenuHandlerWithNew) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  TraceSince();
  KeyStateTable[0x38] = 0x80;
  EXPECT_EQ(editor->OnKeyDown(0x31, 0), 1);
  KeyStateTable[0x38] = 0;
  // Without Alt the key is no editor key.
  EXPECT_EQ(editor->OnKeyDown(0x31, 0), 0);
  EXPECT_EQ(Count(TraceSince(), "Editor menu command 40352"), 1);
}

TEST_F(EditorShortcutTest, EscapeReArmsTheTwoCornerPlacement) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  Run(kEditorCmdToolMode, kToolTunnels);
  Run(kEditorCmdTunnels, kEditorTwoCornerPlacement);
  ASSERT_NE(editor->editorCursor.flags & kCursorTunnelCorners, 0u);
  editor->editorCursor.flags &= ~kCursorCornersArmed;
  EXPECT_EQ(editor->OnKeyDown(0x01, 0), 1);
  EXPECT_NE(editor->editorCursor.flags & kCursorCornersArmed, 0u);
  EXPECT_EQ(editor->editorCursor.mode, kCursorModeLayerLineB);
  // Without the placement Escape is taken and changes nothing.
  Run(kEditorCmdTunnels, 0);
  editor->editorCursor.flags &= ~kCursorCornersArmed;
  EXPECT_EQ(editor->OnKeyDown(0x01, 0), 1);
  EXPECT_EQ(editor->editorCursor.flags & kCursorCornersArmed, 0u);
}

}  // namespace
}  // namespace editor_test
