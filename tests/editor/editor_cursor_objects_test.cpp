// SPDX-License-Identifier: GPL-3.0-or-later
// The editor cursor on the objects page: a record's footprint from its mesh for the facing, the
// rotation keys, the border that units keep out of, objects that take a cell, and the building
// mode that leaves a building record to the base cursor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editor/editor_object_walk.h"
#include "editor_objects_fixture.h"
#include "hud/cursor/cell_marks.h"
#include "objects/object_creation.h"

namespace editor_test {
namespace {

// Row r, column c of a 4 x 4 footprint.
constexpr u32 Cell(i32 column, i32 row) { return 1u << (15 - 4 * row - column); }

// Two cells side by side facing 0 and 2, one above the other facing 1 and 3.
class TTurningMesh : public CObjectMesh {
 public:
  u32 GetFootprintCode(i32 quadrant) const override {
    return (quadrant & 1) ? Cell(0, 0) | Cell(0, 1) : Cell(0, 0) | Cell(1, 0);
  }
};

class TTurningMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new TTurningMesh; }
};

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

  TTurningMeshes turning;
  ScopedService<IMeshSource> turningService{meshSource, turning};
};

TEST_F(EditorCursorObjectsTest, TheFootprintComesFromTheMeshAndTurnsWithTheRotationKeys) {
  cursor().SetObjectRecord(GetRecordIdByName("TREE"));
  cursor().MoveTo(cx, cy, kToolObjects);
  using Cells = std::vector<std::pair<i32, i32>>;
  EXPECT_EQ(Marked(kEditorMarkValid, Around()), (Cells{{cx, cy}, {cx + 1, cy}}));
  EXPECT_EQ(Marked(kEditorMarkFront, Around()), (Cells{{cx, cy - 1}}));
  const struct {
    u32 key, modifier;
    i32 facing;
    Cells footprint, front;
    u32 frontMark;
  } turns[] = {
      {0x9C, 0, 1, {{cx, cy}, {cx, cy + 1}}, {{cx + 1, cy}}, kEditorMarkFront + 1},
      {0x9C, 0, 2, {{cx, cy}, {cx + 1, cy}}, {{cx + 1, cy + 1}}, kEditorMarkFront + 2},
      {0x9C, 0x38, 1, {{cx, cy}, {cx, cy + 1}}, {{cx + 1, cy}}, kEditorMarkFront + 1},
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
  // A tree standing on the second cell of the footprint takes it.
  CGeneric* tree = CreateObjectFromRecord(GetRecordIdByName("TREE"), nullptr, 1);
  ASSERT_NE(tree, nullptr);
  tree->PlaceAtCell(cx + 1, cy, 0, 0, 1);
  cursor().SetObjectRecord(GetRecordIdByName("TANK"));
  cursor().MoveTo(cx, cy, kToolObjects);
  EXPECT_FALSE(cursor().IsPlaceValid());
  EXPECT_EQ(ReadCellMarker(cx + 1, cy, 0), kEditorMarkInvalid);
  EXPECT_EQ(ReadCellMarker(cx, cy, 0), kEditorMarkValid);
  tree->Release();
}

// Chosen on the palette, a building is the base cursor's: it judges the ghost's cells, the
// rotation keys turn the ghost, and a click places the building facing as the ghost did.
TEST_F(EditorCursorObjectsTest, ABuildingIsPlacedByTheBaseCursorFacingAsItsGhostTurned) {
  editor->paletteRace = 1;  // South
  editor->paletteGroup = 0;
  editor->SelectPaletteEntry(0);  // DEPOT
  editor->currentPlayer = 1;
  ASSERT_NE(cursor().flags & kCursorBuildingRecord, 0u);
  EXPECT_EQ(cursor().mode, kCursorModeObjectRecord);
  EXPECT_EQ(cursor().recordId, GetRecordIdByName("DEPOT"));
  ASSERT_NE(cursor().ghost.Get(), nullptr);
  cursor().MoveTo(cx, cy, kToolObjects);
  EXPECT_TRUE(cursor().IsPlaceValid());
  EXPECT_NE(ReadCellMarker(cx, cy, 0), kEditorMarkNone) << "the ghost's footprint";
  for (const u32 modifier : {0u, 0u, 0x38u}) {
    if (modifier) KeyStateTable[modifier] = 0x80;
    EXPECT_EQ(editor->OnKeyDown(0x9C, 0), 1);
    KeyStateTable[modifier] = 0;
  }
  EXPECT_EQ(cursor().facing, 1) << "right, right, then left";
  CTerrainX::SetCursorCell(CCursorCell{cx, cy, 0});
  editor->PlacePaletteObject(1, cx, cy, 0);
  CGeneric* depot = nullptr;
  ForEachObjectInBlocks(CCellRect{cx, cy, cx + 1, cy + 1}, [&](CGeneric& object) {
    if (object.recordId == GetRecordIdByName("DEPOT")) depot = &object;
    return false;
  });
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->angles.values[0], 64);
  // Armed again for the next one; a tree leaves building mode.
  EXPECT_EQ(cursor().mode, kCursorModeObjectRecord);
  cursor().SetObjectRecord(GetRecordIdByName("TREE"));
  EXPECT_EQ(cursor().flags & kCursorBuildingRecord, 0u);
}

}  // namespace
}  // namespace editor_test
