// The editor cursor on the objects page: the rotation keys and the front cell they turn, the
// border that units keep out of, and objects that take a cell.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editor_objects_fixture.h"
#include "hud/cursor/cell_marks.h"
#include "objects/object_creation.h"

namespace editor_test {
namespace {

class EditorCursorObjectsTest : public EditorObjectsTest {
 protected:
  void SetUp() override {
    EditorObjectsTest::SetUp();
    if (HasFatalFailure()) return;
    cursor().SetLayer(0);
    cursor().SetTool(kToolObjects, 0, 1);
    editor->toolMode = kToolObjects;
  }
  CEditorCursor& cursor() { return editor->editorCursor; }
  static std::vector<std::pair<i32, i32>> Marked(u32 marker, const CCellRect& r) {
    std::vector<std::pair<i32, i32>> cells;
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x)
        if (ReadCellMarker(x, y, 0) == marker) cells.emplace_back(x, y);
    return cells;
  }
  CCellRect Around() const { return CCellRect{cx - 4, cy - 4, cx + 5, cy + 5}; }
};

TEST_F(EditorCursorObjectsTest, TheRotationKeysTurnTheFrontCell) {
  cursor().SetObjectRecord(GetRecordIdByName("TREE"));
  cursor().MoveTo(cx, cy, kToolObjects);
  using Cells = std::vector<std::pair<i32, i32>>;
  EXPECT_EQ(Marked(kEditorMarkValid, Around()), (Cells{{cx, cy}}));
  EXPECT_EQ(Marked(kEditorMarkFront, Around()), (Cells{{cx, cy - 1}}));
  const struct {
    u32 key, modifier;
    i32 facing;
    Cells footprint, front;
    u32 frontMark;
  } turns[] = {
      {0x9C, 0, 1, {{cx, cy}}, {{cx + 1, cy}}, kEditorMarkFront + 1},
      {0x9C, 0, 2, {{cx, cy}}, {{cx, cy + 1}}, kEditorMarkFront + 2},
      {0x9C, 0x38, 1, {{cx, cy}}, {{cx + 1, cy}}, kEditorMarkFront + 1},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.facing);
    if (t.modifier) KeyStateTable[t.modifier] = 0x80;
    EXPECT_EQ(editor->OnKeyDown(t.key, 0), 1);
    KeyStateTable[t.modifier] = 0;
    EXPECT_EQ(cursor().TakeFacing(), t.facing);
    EXPECT_EQ(Marked(kEditorMarkValid, Around()), t.footprint);
    EXPECT_EQ(Marked(t.frontMark, Around()), t.front);
  }
}

TEST_F(EditorCursorObjectsTest, UnitsAndMarkersKeepOutOfTheBorderAndTakenCellsAreRefused) {
  const i32 edge = level.x0 + worlds[0]->borderWidth;
  const struct {
    const char* record;
    i32 x;
    bool valid;
  } cases[] = {{"TREE", edge, true}, {"TANK", edge, false}, {"EDSTART", edge, false}, {"TANK", edge + 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    cursor().SetObjectRecord(GetRecordIdByName(c.record));
    cursor().MoveTo(c.x, cy, kToolObjects);
    EXPECT_EQ(cursor().IsPlaceValid(), c.valid);
  }
  // A tree standing on the cell takes it.
  CGeneric* tree = CreateObjectFromRecord(GetRecordIdByName("TREE"), nullptr, 1);
  ASSERT_NE(tree, nullptr);
  tree->PlaceAtCell(cx, cy, 0, 0, 1);
  cursor().SetObjectRecord(GetRecordIdByName("TANK"));
  cursor().MoveTo(cx, cy, kToolObjects);
  EXPECT_FALSE(cursor().IsPlaceValid());
  EXPECT_EQ(ReadCellMarker(cx, cy, 0), kEditorMarkInvalid);
  cursor().MoveTo(cx + 1, cy, kToolObjects);
  EXPECT_TRUE(cursor().IsPlaceValid());
  tree->Release();
}

// A building is judged by its cells too, in the editor's own terms.
TEST_F(EditorCursorObjectsTest, ABuildingRecordIsJudgedByItsFootprint) {
  cursor().SetObjectRecord(GetRecordIdByName("DEPOT"));
  EXPECT_EQ(cursor().flags & (kCursorBuildingRecord | kCursorBorderTest), 0u);
  cursor().MoveTo(cx, cy, kToolObjects);
  EXPECT_TRUE(cursor().IsPlaceValid());
  EXPECT_EQ(Marked(kEditorMarkValid, Around()), (std::vector<std::pair<i32, i32>>{{cx, cy}}));
}

}  // namespace
}  // namespace editor_test
