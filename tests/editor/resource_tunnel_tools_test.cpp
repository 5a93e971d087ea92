// The resource brush and the deposit under the mouse, the tunnel brush, and the clearing of
// objects by category.
#include <gtest/gtest.h>

#include <map>

#include "editor/editor_globals.h"
#include "editor/editor_object_walk.h"
#include "editor_objects_fixture.h"
#include "units/editor_tunnels.h"

namespace editor_test {
namespace {

// Drives the editor's resource, tunnel and delete tools on a live level and reads the results
// straight from the shared cell maps. In brush calls a last argument of 1 adds or digs and 2 takes
// or fills, and the rectangle leaves out its far row and column. Amount, tunnel kind and variant
// mask are fields on the editor, so a test sets them before the brush runs. The deposit query
// works from the global cursor cell instead, which has to be placed first.
class ResourceTunnelTest : public EditorObjectsTest {
 protected:
  static u8& Resource(i32 x, i32 y) { return cellMaps.cellValue[CellIndex(x, y)]; }
  static u8 Tile(i32 x, i32 y) { return cellMaps.tile[CellIndex(x, y)]; }
  static bool Dug(i32 x, i32 y) { return (cellMaps.cellWords[CellIndex(x, y)] >> 19 & 1) != 0; }
  i32 Margin() const { return worlds[0]->borderWidth; }
};

TEST_F(ResourceTunnelTest, TheBrushAddsAndTakesWithinAByteAndCountsTheDifference) {
  Resource(cx, cy) = 250;
  Resource(cx + 1, cy) = 4;
  editor->resourceAmount = 10;
  editor->resourceCounter = 0;
  editor->ApplyResourceBrush(cx, cy, cx + 1, cy + 1, 1);
  EXPECT_EQ(Resource(cx, cy), 255);
  // 250 + 10 stops at 255, so the counter rises by the 5 really added, not by the brush's 10.
  EXPECT_EQ(editor->resourceCounter, 5);
  editor->ApplyResourceBrush(cx + 1, cy, cx + 2, cy + 1, 2);
  EXPECT_EQ(Resource(cx + 1, cy), 0);
  // The cell held 4, so taking 10 removes 4 and the counter goes from 5 to 1.
  EXPECT_EQ(editor->resourceCounter, 1);
}

TEST_F(ResourceTunnelTest, TheDepositSumsTheFieldUnderTheMouseInsideTheLevel) {
  // A field of 3 x 2 cells from the level's first column, and a cell apart.
  for (i32 y = cy; y < cy + 2; ++y)
    for (i32 x = level.x0; x < level.x0 + 3; ++x) Resource(x, y) = 10;
  Resource(level.x0 + 5, cy) = 7;
  // The cursor is on the field's third column. Two of its three columns count, each with two cells
  // of 10, which makes 40; the lone 7 is cut off by two empty columns.
  CTerrainX::SetCursorCell(CCursorCell{level.x0 + 2, cy, 0});
  EXPECT_EQ(editor->GetResourceDeposit(1), 40) << "the first column is outside";
  EXPECT_EQ(editor->GetResourceDeposit(2), 0);
  CTerrainX::SetCursorCell(CCursorCell{level.x0 + 5, cy, 0});
  EXPECT_EQ(editor->GetResourceDeposit(1), 7);
  CTerrainX::SetCursorCell(CCursorCell{-1, -1, 0});
  EXPECT_EQ(editor->GetResourceDeposit(1), 0);
  CTerrainX::SetCursorCell(CCursorCell{cx, cy + 10, 0});
  EXPECT_EQ(editor->GetResourceDeposit(1), 0) << "no resource";
}

TEST_F(ResourceTunnelTest, ATunnelBrushTouchingTheBorderMarginDigsNothing) {
  const i32 m = Margin();
  const CCellRect inner{level.x0 + m + 1, level.y0 + m + 1, level.x1 - m - 2, level.y1 - m - 2};
  ASSERT_LT(inner.x0 + 2, inner.x1);
  // Each rectangle is two cells, one inside the permitted area and one a single step beyond one of
  // its sides. Neither may be dug: the brush is refused whole, not clipped.
  const CCellRect touching[] = {{inner.x0 - 1, inner.y0, inner.x0 + 1, inner.y0 + 1},
                                {inner.x0, inner.y0 - 1, inner.x0 + 1, inner.y0 + 1},
                                {inner.x1 - 1, inner.y0, inner.x1 + 1, inner.y0 + 1},
                                {inner.x0, inner.y1 - 1, inner.x0 + 1, inner.y1 + 1}};
  for (const CCellRect& r : touching) {
    editor->ApplyTunnelBrush(r.x0, r.y0, r.x1, r.y1, 1);
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) EXPECT_FALSE(Dug(x, y)) << x << "," << y;
  }
  editor->ApplyTunnelBrush(inner.x0, inner.y0, inner.x0 + 1, inner.y0 + 1, 1);
  EXPECT_TRUE(Dug(inner.x0, inner.y0)) << "just inside";
}

TEST_F(ResourceTunnelTest, DiggingAgainOnlyRedrawsTheVariantsAndTheFloorDropsOnce) {
  editor->tunnelKind = 2;
  editor->tunnelVariantMask = 0xFFFF;
  // The later floor - 512 is computed as an int, so the comparison needs a starting floor of at
  // least 512.
  const u16 floor = cellMaps.floor[1][CellIndex(cx, cy)];
  editor->ApplyTunnelBrush(cx, cy, cx + 2, cy + 2, 1);
  EXPECT_TRUE(Dug(cx, cy));
  EXPECT_EQ(cellMaps.floor[1][CellIndex(cx, cy)], floor - 512);
  // The tile's upper four bits hold the tunnel kind and the lower four the variant, which may
  // differ on each dig.
  EXPECT_EQ(Tile(cx, cy) >> 4, 2);
  editor->ApplyTunnelBrush(cx, cy, cx + 2, cy + 2, 1);
  EXPECT_EQ(cellMaps.floor[1][CellIndex(cx, cy)], floor - 512);
  editor->ApplyTunnelBrush(cx, cy, cx + 2, cy + 2, 2);
  EXPECT_FALSE(Dug(cx, cy));
  EXPECT_EQ(cellMaps.floor[1][CellIndex(cx, cy)], floor);
  EXPECT_EQ(Tile(cx, cy), kTunnelTileNone);
}

TEST_F(ResourceTunnelTest, AMaskOfTwoBitsDrawsBothVariantsAboutEquallyOften) {
  editor->tunnelKind = 0;
  // Bits 0 and 2 permit variants 0 and 2. With kind 0 the tile byte equals the variant, so it
  // serves directly as the map key.
  editor->tunnelVariantMask = 0b101;
  const CCellRect r{cx - 12, cy - 12, cx + 13, cy + 28};  // 25 x 40 = 1,000 cells
  editor->ApplyTunnelBrush(r.x0, r.y0, r.x1, r.y1, 1);
  std::map<i32, i32> variants;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) ++variants[Tile(x, y)];
  // The size has to be checked before the lookups below, because operator[] inserts a missing key.
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_GE(variants[0], 400);
  EXPECT_LE(variants[0], 600);
  EXPECT_EQ(variants[0] + variants[2], 1000);
}

TEST_F(ResourceTunnelTest, TheRockSwitchMarksCellsThatFillingOnlyClears) {
  editorGlobals.flags |= kEditorTunnelRock;
  editor->ApplyTunnelBrush(cx, cy, cx + 2, cy + 1, 1);
  editorGlobals.flags &= ~kEditorTunnelRock;
  EXPECT_EQ(Tile(cx, cy), kTunnelTileForbidden);
  EXPECT_FALSE(Dug(cx, cy));
  // Taken after marking and before filling: a cell that was marked but never dug must not be
  // raised by the 512 that filling gives back to a dug one.
  const u16 floor = cellMaps.floor[1][CellIndex(cx, cy)];
  editor->ApplyTunnelBrush(cx, cy, cx + 2, cy + 1, 2);
  EXPECT_EQ(Tile(cx, cy), kTunnelTileNone);
  EXPECT_EQ(cellMaps.floor[1][CellIndex(cx, cy)], floor);
}

TEST_F(ResourceTunnelTest, ClearingByCategoryTakesOnlyThoseObjects) {
  editor->paletteRace = 1;
  editor->paletteGroup = 0;  // DEPOT
  editor->paletteEntry = 0;
  CTerrainX::SetCursorCell(CCursorCell{cx + 2, cy + 8, 0});
  editor->PlacePaletteObject(0, cx + 2, cy + 8, 0);
  auto count = [&](const char* name) {
    i32 n = 0;
    ForEachObjectInBlocks(CCellRect{cx, cy + 8, cx + 5, cy + 9}, [&](CGeneric& object) {
      // An object may have no record entry, hence the null test. Wrapping the name in std::string
      // compares the text rather than the pointers.
      if (object.GetRecordEntry() && std::string(object.GetRecordEntry()->GetName()) == name) ++n;
      return false;
    });
    return n;
  };
  ASSERT_EQ(count("DEPOT"), 1);
  // Cleared after the placement, so that only a deletion can set it from here on.
  editor->modified = 0;
  editor->DeleteObjectsInRect(CCellRect{cx, cy + 8, cx + 5, cy + 9}, 0, 0x80);
  EXPECT_EQ(count("DEPOT"), 1) << "units and trains only";
  EXPECT_EQ(editor->modified, 0);
  editor->DeleteObjectsInRect(CCellRect{cx, cy + 8, cx + 5, cy + 9}, 1, 0x40);
  EXPECT_EQ(count("DEPOT"), 1) << "another layer";
  // The layer and the category bit must both match: the depot was placed on layer 0 and answers to
  // 0x40, and only this call has both.
  editor->DeleteObjectsInRect(CCellRect{cx, cy + 8, cx + 5, cy + 9}, 0, 0x40);
  EXPECT_EQ(count("DEPOT"), 0);
  EXPECT_EQ(editor->modified, 1);
}

}  // namespace
}  // namespace editor_test
