// The water tool on the editor's own level: pouring into a basin, spilling, draining, the
// diagonal rule, the untouched outer rows and the refill after the ground sank.
#include <vector>

#include "editor/height_brushes.h"
#include "editor/water_fill.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class WaterFillTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    Ground(3000);
  }
  // Every corner at that altitude, dry, with no drawn diagonals.
  void Ground(i32 altitude) {
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) {
        cellMaps.altitude[CellIndex(x, y)] = u16(altitude);
        worlds[0]->SetCellLevelHeight(0, x, y);
        cellMaps.surface[CellIndex(x, y)] &= 0x7F;
      }
  }
  static void SetGround(i32 x, i32 y, i32 altitude) { cellMaps.altitude[CellIndex(x, y)] = u16(altitude); }
  static i32 Water(i32 x, i32 y) { return WaterSurfaceAt(CellIndex(x, y)); }
  // A 3 x 3 basin of corners at 2000 round (cx, cy).
  void Basin() {
    for (i32 y = cy - 1; y <= cy + 1; ++y)
      for (i32 x = cx - 1; x <= cx + 1; ++x) SetGround(x, y, 2000);
  }

};

TEST_F(WaterFillTest, AClickFloodsTheBasinFiveAboveItsLowestCornerAndStopsAtTheRim) {
  Basin();
  const CFillBox box = editor->ApplyWaterTool(cx, cy, 1);
  EXPECT_EQ(box.x0, cx - 1);
  EXPECT_EQ(box.y0, cy - 1);
  EXPECT_EQ(box.x1, cx + 1);
  EXPECT_EQ(box.y1, cy + 1);
  for (i32 y = cy - 1; y <= cy + 1; ++y)
    for (i32 x = cx - 1; x <= cx + 1; ++x) EXPECT_EQ(Water(x, y), 2005) << x << ", " << y;
  EXPECT_EQ(Water(cx + 2, cy), 2005);      // the rim takes the level, the fill stops there
  EXPECT_EQ(Water(cx + 2, cy + 2), 2005);  // a diagonal rim corner as well
  EXPECT_EQ(Water(cx + 3, cy), 0);
}

TEST_F(WaterFillTest, RepeatedClicksRiseUntilTheLakeSpillsThenShiftDrains) {
  Basin();
  SetGround(cx + 2, cy, 2012);  // the lowest rim corner
  SetGround(cx + 3, cy, 2000);  // a hollow beyond it
  const i32 levels[] = {2005, 2010, 2015};
  for (const i32 expected : levels) {
    editor->ApplyWaterTool(cx, cy, 1);
    EXPECT_EQ(Water(cx, cy), expected);
    EXPECT_EQ(Water(cx + 3, cy), expected == 2015 ? 2015 : 0) << "at " << expected;
  }
  editor->ApplyWaterTool(cx, cy, 2);
  EXPECT_EQ(Water(cx, cy), 2010);
  EXPECT_EQ(Water(cx + 1, cy + 1), 2010);
  EXPECT_EQ(Water(cx + 3, cy), 2010);  // ground within 5 of the new surface drains with it
  // Water 5 or more below the cell's lowest corner lowers nothing at the clicked corner.
  Ground(3000);
  worlds[0]->SetCellLevelHeight(2990, cx, cy);
  editor->ApplyWaterTool(cx, cy, 2);
  EXPECT_EQ(Water(cx, cy), 2990);
}

TEST_F(WaterFillTest, DiagonalStepsFollowTheCellsDrawnDiagonal) {
  struct Case { i32 dy; bool drawn; bool crosses; };
  // dy 1: the south-east step through cell (cx, cy); dy -1: north-east through (cx, cy - 1).
  const Case cases[] = {{1, false, true}, {1, true, false}, {-1, true, true}, {-1, false, false}};
  for (const Case& c : cases) {
    Ground(3000);
    SetGround(cx, cy, 2000);
    SetGround(cx + 1, cy + c.dy, 2000);
    const i32 crossedY = c.dy == 1 ? cy : cy - 1;
    if (c.drawn) cellMaps.surface[CellIndex(cx, crossedY)] |= 0x80;
    RaiseWaterFill(*worlds[0], cx, cy, 2005);
    EXPECT_EQ(Water(cx + 1, cy + c.dy), c.crosses ? 2005 : 0) << "dy " << c.dy << " drawn " << c.drawn;
  }
}

TEST_F(WaterFillTest, TheOuterRowsAndColumnsAreNeverReached) {
  Ground(2000);
  const CFillBox box = editor->ApplyWaterTool(cx, cy, 1);
  EXPECT_EQ(box.x0, level.x0 + 1);
  EXPECT_EQ(box.y0, level.y0 + 1);
  EXPECT_EQ(box.x1, level.x1 - 2);
  EXPECT_EQ(box.y1, level.y1 - 2);
  for (i32 i = level.x0; i < level.x1; ++i) {
    EXPECT_EQ(Water(i, level.y0), 0);
    EXPECT_EQ(Water(i, level.y1 - 1), 0);
    EXPECT_EQ(Water(level.x0, i), 0);
    EXPECT_EQ(Water(level.x1 - 1, i), 0);
  }
  EXPECT_EQ(Water(level.x0 + 1, level.y0 + 1), 2005);
}

TEST_F(WaterFillTest, GroundLoweredUnderALakeFillsFromIt) {
  Basin();
  editor->ApplyWaterTool(cx, cy, 1);
  SetGround(cx + 2, cy, 1900);
  SetGround(cx + 3, cy, 1900);
  editorGlobals.dirty = kEmptyDirtyRect;
  editor->RefillWater(level);
  EXPECT_EQ(Water(cx + 3, cy), 2005);
  EXPECT_EQ(Water(cx + 4, cy), 2005);  // its rim
  EXPECT_FALSE(editorGlobals.dirty.IsEmpty());
  EXPECT_TRUE(editorGlobals.dirty.Contains(cx + 3, cy));
  // A second refill finds every corner at its neighbours' level: nothing grows.
  editorGlobals.dirty = kEmptyDirtyRect;
  editor->RefillWater(level);
  EXPECT_EQ(editorGlobals.dirty, kEmptyDirtyRect);
}

TEST_F(WaterFillTest, RemoveAllWaterDriesEveryCorner) {
  Basin();
  editor->ApplyWaterTool(cx, cy, 1);
  Run(361, 0);
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) ASSERT_EQ(Water(x, y), 0) << x << ", " << y;
}

}  // namespace
}  // namespace editor_test
