// The editor cursor's marks and overlay frames.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "hud/cursor/cell_marks.h"
#include "terrain/terrain_core.h"

namespace editor_test {
namespace {

using EditorCursorTest = EditorTest;

// The marked cells of a layer within the rectangle (x0, y0)..(x1, y1) exclusive.
std::vector<std::pair<i32, i32>> Marked(i32 layer, i32 x0, i32 y0, i32 x1, i32 y1) {
  // The scan goes row by row, so the cells come out by y and then by x, the order that literal
  // lists must follow. Any marker other than 0 counts, whatever its kind.
  std::vector<std::pair<i32, i32>> cells;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x)
      if (ReadCellMarker(x, y, layer) != 0) cells.emplace_back(x, y);
  return cells;
}

TEST_F(EditorCursorTest, ARangeOfFourCoversTheCellLessOneToTheCellAndTwo) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  CEditorCursor& cursor = editor->editorCursor;
  for (i32 layer : {0, 1}) {
    SCOPED_TRACE(layer);
    cursor.SetLayer(layer);
    cursor.SetTool(kToolTextures, 0, 4);
    cursor.MoveTo(20, 30, kToolTextures);
    // With a size of 4 the square starts one cell before the cursor and ends two after it: 20
    // gives columns 19 to 22, written with the exclusive edge 23. That makes the 16 cells counted
    // below.
    EXPECT_EQ(cursor.GetCursorRect(), (CCellRect{19, 29, 23, 33}));
    const auto marked = Marked(layer, 0, 0, 96, 96);
    EXPECT_EQ(marked.size(), 16u);
    EXPECT_TRUE(Marked(1 - layer, 0, 0, 96, 96).empty());
    // The field of the layer: bits 20-25 on the surface, 26-31 underground.
    const u32 word = cellMaps.cellWords[CellIndex(19, 29)];
    // The shift binds tighter than the mask. Layer 0 shifts by 20 and layer 1 by 26, and the six
    // bits left are the marker; the other layer's field of the same word must stay 0.
    EXPECT_EQ(word >> (20 + 6 * layer) & 0x3F, kEditorMarkValid);
    EXPECT_EQ(word >> (20 + 6 * (1 - layer)) & 0x3F, 0u);
    // The marks are cleared before the next round, which expects the layer used here to be empty.
    cursor.ClearMarks();
    EXPECT_TRUE(Marked(layer, 0, 0, 96, 96).empty());
  }
}

TEST_F(EditorCursorTest, TheAreaToolNeverMarksTheOutermostCells) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  CEditorCursor& cursor = editor->editorCursor;
  cursor.SetLayer(0);
  cursor.SetTool(kToolAreaObjects, 0, 4);
  // Two corners and two edge cells of the 96 x 96 map, where a square of four would reach the
  // outermost cells or pass beyond them.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{95, 95}, std::pair{0, 50}, std::pair{95, 3}}) {
    cursor.MoveTo(x, y, kToolAreaObjects);
    for (const auto& [mx, my] : Marked(0, 0, 0, 96, 96)) {
      EXPECT_GT(mx, 0);
      EXPECT_GT(my, 0);
      EXPECT_LT(mx, 95);
      EXPECT_LT(my, 95);
    }
    // The loop above would also pass with no marks at all, so some must remain inside the border.
    EXPECT_FALSE(Marked(0, 0, 0, 96, 96).empty());
  }
}

TEST_F(EditorCursorTest, AFootprintOnTheTopRowFacingNorthMarksNoFrontCell) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  CEditorCursor& cursor = editor->editorCursor;
  cursor.SetLayer(0);
  cursor.SetTool(kToolObjects, 0, 1);
  cursor.SetObjectRecord(3);
  // Facing 0 puts the front one row above the footprint. From row 0 that would be row -1, off the
  // map.
  cursor.objectFacing = 0;
  cursor.MoveTo(10, 0, kToolObjects);
  // Without a front cell both coordinates stay 0. That is also a real cell, so the marks are
  // checked as well.
  EXPECT_EQ(cursor.frontCell[0], 0);
  EXPECT_EQ(cursor.frontCell[1], 0);
  EXPECT_EQ(Marked(0, 0, 0, 30, 10), (std::vector<std::pair<i32, i32>>{{10, 0}}));
  EXPECT_TRUE(cursor.IsPlaceValid());
  // One row lower the front cell is marked above it.
  cursor.MoveTo(10, 5, kToolObjects);
  EXPECT_EQ(cursor.frontCell[1], 4);
  EXPECT_EQ(ReadCellMarker(10, 4, 0), kEditorMarkFront);
  // Moving on has taken the mark off the old place.
  EXPECT_EQ(ReadCellMarker(10, 0, 0), 0u);
}

TEST_F(EditorCursorTest, OffTheMapTheCursorSaysSoAndDragsDoNothing) {
  CEditorInterface* editor = StartedEditor();
  ASSERT_NE(editor, nullptr);
  Run(kEditorCmdToolMode, kToolAltitudes);
  editor->editorCursor.MoveTo(-1, -1, kToolAltitudes);
  EXPECT_TRUE(editor->editorCursor.IsOffMap());
  // The dirty rectangle is emptied first, so that any change the drag made would show in it.
  editorGlobals.dirty = kEmptyDirtyRect;
  // The move is still answered with 1, though it changes neither the heights' dirty rectangle nor
  // the gathered force.
  EXPECT_EQ(editor->OnMouseMoveHeld(CMapPos{}, kInputLeftButton), 1);
  EXPECT_EQ(editorGlobals.dirty, kEmptyDirtyRect);
  EXPECT_EQ(editor->forceAccumulator, 0);
}

TEST_F(EditorCursorTest, OverlayFramesFollowTheToolAndItsShape) {
  struct Case {
    i32 mode;
    i32 shape;
    u32 frames[3];
  };
  // For altitudes the frame in these rows is 37 plus the shape, so 8 gives 45 and 10 gives 47, but
  // shape 9 shows none. The texture frames follow no such sum, and some tools fill two or three
  // slots.
  const Case cases[] = {
      {kToolTextures, 0, {33, 0, 0}}, {kToolTextures, 2, {28, 0, 0}}, {kToolTextures, 4, {32, 0, 0}},
      {kToolTextures, 5, {34, 0, 0}}, {kToolTextures, 6, {35, 0, 0}}, {kToolAltitudes, 0, {37, 0, 0}},
      {kToolAltitudes, 8, {45, 0, 0}}, {kToolAltitudes, 9, {0, 0, 0}}, {kToolAltitudes, 10, {47, 0, 0}},
      {kToolStartPoints, 0, {57, 60, 0}}, {kToolMarkPoints, 0, {57, 57, 0}}, {kToolBridges, 0, {25, 26, 0}},
      {kToolResources, 0, {55, 0, 0}}, {kToolTunnels, 0, {14, 13, 61}}, {kToolWater, 0, {54, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.shape);
    // Every slot starts with a frame that no row expects, so a 0 in the table proves that the slot
    // was cleared and not merely left alone.
    for (u32 i = 0; i < 3; ++i) CTerrainX::SetOverlayFrame(i, 99);
    CEditorCursor::SetOverlayFrames(c.mode, c.shape);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(CTerrainX::OverlayFrame(i + 1), c.frames[i]) << i;
  }
}

}  // namespace
}  // namespace editor_test
