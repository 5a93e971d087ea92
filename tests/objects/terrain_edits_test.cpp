// After an edit of a cell rectangle: which objects close their edges again and which follow
// the terrain, by level, by the grown rectangle and by the world's edge.
#include "objects/terrain_edits.h"

#include <gtest/gtest.h>

#include "map_object_fixture.h"

namespace {

using namespace testing_support;

class TAsked : public TCrate {
 public:
  i32 IsStructure() override { return structure; }
  void UpdateEdgeBits() override { ++edgeCalls; }
  void SettleOnTerrain() override { ++settleCalls; }
  i32 structure = 1;
  i32 edgeCalls = 0;
  i32 settleCalls = 0;
};

TEST_F(MapObjectTest, EditedCellsAskTheObjectsAroundThem) {
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"}), MeshRecord("Bunker", 0x201, {"Big"})});
  level.SetRectangle(0, 0, 15, 64);  // the world ends before x = 15
  struct Case {
    const char* record;
    i32 x, y, level;
    i32 structure;
    i32 edgeCalls, settleCalls;  // for the edited rectangle (10, 10)-(11, 11)
  } cases[] = {
      {"Crate", 10, 10, 0, 1, 1, 1},
      {"Crate", 12, 12, 0, 0, 0, 1},   // inside the grown rectangle, no structure
      {"Crate", 13, 10, 0, 1, 0, 0},   // a walked block, outside the grown rectangle
      {"Crate", 11, 11, 1, 1, 0, 0},   // another level
      {"Bunker", 15, 15, 0, 1, 1, 1},  // multi-cell: wherever it stands in a walked block
      {"Crate", 20, 20, 0, 1, 0, 0},   // a block the rectangle does not touch
  };
  std::vector<TAsked*> objects;
  for (const Case& c : cases) {
    TAsked* object = Make<TAsked>(c.record);
    if (std::string(c.record) == "Bunker") object->mapFlags &= u8(~kMapOneCell);
    object->structure = c.structure;
    object->PlaceAtCell(c.x, c.y, c.level, 0, 1);
    objects.push_back(object);
  }
  EXPECT_EQ(ReapplyStructureEdges(10, 10, 11, 11, 0), 1);
  EXPECT_EQ(ResettleObjectsInRect(10, 10, 11, 11, 0), 1);
  for (size_t n = 0; n < objects.size(); ++n) {
    EXPECT_EQ(objects[n]->edgeCalls, cases[n].edgeCalls) << n;
    EXPECT_EQ(objects[n]->settleCalls, cases[n].settleCalls) << n;
  }
  // The world's edge clips the grown rectangle at x = 14, its last column.
  TAsked* edge = Make<TAsked>("Crate");
  edge->PlaceAtCell(15, 30, 0, 0, 1);
  EXPECT_EQ(ResettleObjectsInRect(14, 30, 14, 30, 0), 0);
  EXPECT_EQ(edge->settleCalls, 0);
  EXPECT_EQ(ResettleObjectsInRect(40, 40, 41, 41, 0), 0);
  objects.push_back(edge);
  for (TAsked* object : objects) {
    object->Remove(0, nullptr);
    object->Release();
  }
}

}  // namespace
