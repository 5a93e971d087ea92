// The editor's mouse: the drag's commit, suspension, and the tunnel line.
#include <gtest/gtest.h>

#include "core/random.h"
#include "editor/editor_fixture.h"
#include "gamedata/cell_word.h"
#include "mesh/camera.h"
#include "terrain_analysis/passability_edges.h"
#include "units/editor_tunnels.h"

namespace editor_test {
namespace {

class EditorMouseTest : public EditorTest {
 protected:
  void TearDown() override {
    CurrentCamera.layer = 0;
    EditorTest::TearDown();
  }
};

TEST_F(EditorMouseTest, AClickCommitsADragOnceAndAHeldRightButtonSuspends) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  Run(kEditorCmdToolMode, kToolAltitudes);
  CurrentCamera.layer = 0;
  editor->editorCursor.MoveTo(30, 30, kToolAltitudes);
  editorGlobals.dirty = kEmptyDirtyRect;
  EXPECT_EQ(editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton | kInputRightButton), 1);
  EXPECT_EQ(editorGlobals.dirty, kEmptyDirtyRect);
  EXPECT_EQ(editor->OnMouseMoveHeld(CMapPos{}, 0), 1);
  EXPECT_EQ(editorGlobals.dirty, kEmptyDirtyRect);
  ASSERT_EQ(editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton), 1);
  EXPECT_EQ(editorGlobals.dirty, (CCellRect{28, 28, 32, 32}));
  EXPECT_EQ(editor->forceAccumulator, 15);
  // Only the commit's full recomputation builds passage edges: a cell without them gets
  // them from the first click alone.
  u32& word = cellMaps.cellWords[CellIndex(30, 30)];
  word &= ~kLayer0Edges;
  editor->modified = 0;
  editor->ClickCell(30, 30);
  EXPECT_EQ(editorGlobals.dirty, kEmptyDirtyRect);
  EXPECT_EQ(editor->forceAccumulator, 0);
  EXPECT_EQ(editor->modified, 1);
  EXPECT_EQ(word & kLayer0Edges, kLayer0Edges);
  word &= ~kLayer0Edges;
  editor->modified = 0;
  editor->ClickCell(30, 30);
  EXPECT_EQ(editor->modified, 0);
  EXPECT_EQ(word & kLayer0Edges, 0u);
}

TEST_F(EditorMouseTest, TheForceAccumulatorNormalisesAfterEnoughFrames) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  Run(kEditorCmdToolMode, kToolAltitudes);
  editor->editorCursor.MoveTo(30, 30, kToolAltitudes);
  for (i32 frame = 1; frame <= 35; ++frame) {
    editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton);
    EXPECT_EQ(editor->forceAccumulator, frame == 35 ? 0 : 15 * frame) << frame;
  }
}

// A tunnel cell to start from, then the line armed with command 367 and two corner clicks.
class EditorTunnelTest : public EditorMouseTest {
 protected:
  void Arm(u32 mask) {
    Run(kEditorCmdToolMode, kToolTunnels);
    Run(kEditorCmdValue, mask);
    Run(kEditorCmdTunnels, kEditorTwoCornerPlacement);
  }
  // A dug cell for a line to start beside.
  static void SeedTunnel(i32 x, i32 y) {
    cellMaps.tile[CellIndex(x, y)] = 0x00;
    cellMaps.cellWords[CellIndex(x, y)] |= kCellLayer1Floor;
  }
  // The tiles of row y from x0 to x1 after clicking (x0, y) then (x1, y).
  std::vector<u8> DigRow(CEditorInterface* editor, i32 x0, i32 x1, i32 y) {
    for (i32 x : {x0, x1}) {
      editor->editorCursor.MoveTo(x, y, kToolTunnels);
      editor->ClickCell(x, y);
    }
    std::vector<u8> tiles;
    for (i32 x = x0; x <= x1; ++x) tiles.push_back(cellMaps.tile[CellIndex(x, y)]);
    return tiles;
  }
};

TEST_F(EditorTunnelTest, CornerClicksInTheTunnelViewDigWithVariantsOfTheMask) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  CurrentCamera.layer = 1;
  Arm(0b101);
  randomBank[kRandomEditor] = 77;
  for (i32 row = 0; row < 6; ++row) {
    const i32 y = 20 + 3 * row;
    SeedTunnel(20, y);
    const std::vector<u8> tiles = DigRow(editor, 21, 26, y);
    EXPECT_LT(tiles.front(), kTunnelTileNone) << row;
    // The end cells keep the drawn tile: variant 0 or 2 of set 0.
    EXPECT_TRUE(tiles.front() == 0 || tiles.front() == 2) << row << ": " << i32(tiles.front());
    EXPECT_EQ(tiles.back(), tiles.front()) << row;
  }
}

TEST_F(EditorTunnelTest, AnEmptyMaskOrTheSurfaceViewDigsNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  for (const auto& [layer, mask] : {std::pair{1, 0u}, std::pair{0, 1u}}) {
    SCOPED_TRACE(testing::Message() << layer << " " << mask);
    CurrentCamera.layer = layer;
    Arm(mask);
    SeedTunnel(20, 40);
    const std::vector<u8> tiles = DigRow(editor, 21, 26, 40);
    for (u8 tile : tiles) EXPECT_GE(tile, kTunnelTileNone);
    Run(kEditorCmdTunnels, 0);
  }
}

}  // namespace
}  // namespace editor_test
