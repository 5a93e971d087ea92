// The textures tool on the editor's level with a small terrain set built in code: layer
// switches, the secondary kind, the outer corners, trash and the whole-level operations.
#include "core/random.h"
#include "editor_fixture.h"
#include "terrain_analysis/surface_painting.h"
#include "terrain_analysis/terrain_fixture.h"

namespace editor_test {
namespace {

// Paints surface kinds and trash marks onto a level first reset to a single kind, then reads them
// back from the shared surface bytes, where the low three bits are the kind and a separate bit is
// the trash mark. The kinds lie at tile corners, so a kind brush also paints the far row and
// column of its rectangle, and neighbouring kinds must be able to share a tile. The terrain set,
// layer switches, editor flags and random state are global, so they are set up before each test,
// and the tile transitions and switches are reset afterwards.
class TexturePaintingTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be checked
    // here before the level is used.
    if (HasFatalFailure()) return;
    terrain_fixture::BuildTerrainSet();
    surfaceLayerSwitches = CSurfaceLayerSwitches();
    editorGlobals.flags &= ~(kEditorTextureTrash | kEditorSingleCellBrush);
    randomBank[kRandomEditor] = 3;
    Kinds(3);
  }
  void TearDown() override {
    ResetTileTransitions();
    surfaceLayerSwitches = CSurfaceLayerSwitches();
    EditorTest::TearDown();
  }
  // Writes the whole byte, so trash marks and the drawn-diagonal bit 0x80 go as well.
  void Kinds(u8 kind) {
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) cellMaps.surface[CellIndex(x, y)] = kind;
  }
  static i32 Kind(i32 x, i32 y) { return cellMaps.surface[CellIndex(x, y)] & 7; }
  static bool Trash(i32 x, i32 y) { return (cellMaps.surface[CellIndex(x, y)] & kSurfaceTrashBit) != 0; }

};

TEST_F(TexturePaintingTest, KindsWithTheirLayerSwitchOffStayAndShiftPaintsKindThree) {
  struct Case { u8 background; i32 direction; u8 protectedKind; i32 expected; };
  const Case cases[] = {
      {3, 1, 8, 0},  // kind 0 painted over kind 3
      {3, 1, 3, 3},  // kind 3 protected
      {0, 2, 8, 3},  // Shift paints kind 3 whatever the brush's kind
      {0, 2, 0, 0},  // ... except over a protected kind
  };
  for (const Case& c : cases) {
    Kinds(c.background);
    surfaceLayerSwitches = CSurfaceLayerSwitches();
    // A protectedKind of 8 means that no switch is turned off, and it must not be used as an
    // index.
    if (c.protectedKind < 8) surfaceLayerSwitches.on[c.protectedKind] = 0;
    editor->textureKind = 0;
    editor->ApplyTextureBrush(cx - 2, cy - 2, cx + 2, cy + 2, c.direction);
    EXPECT_EQ(Kind(cx, cy), c.expected) << "background " << i32(c.background) << " direction " << c.direction;
    // Two cells past the brush's far column, so the background must still be there.
    EXPECT_EQ(Kind(cx + 4, cy), c.background);
  }
}

TEST_F(TexturePaintingTest, AnOuterCornerWhoseOutsideCellWouldLoseItsTileKeepsItsKind) {
  editor->textureKind = 0;
  const i32 x0 = cx - 2, y0 = cy - 2, x1 = cx + 2, y1 = cy + 2;
  struct Case { i32 outsideX, outsideY, cornerX, cornerY; };
  // The corner of each outside diagonal cell that lies away from the brush.
  const Case cases[] = {{x0 - 1, y0 - 1, x0, y0}, {x1 + 1, y0 - 1, x1, y0}, {x1 + 1, y1 + 1, x1, y1}, {x0 - 1, y1 + 1, x0, y1}};
  for (const Case& c : cases) {
    Kinds(3);
    // This cell shares a tile with the brush's nearest corner. Painting that corner 0 would put 5
    // and 0 into one tile, so the corner has to stay 3.
    cellMaps.surface[CellIndex(c.outsideX, c.outsideY)] = 5;  // kinds 5 and 0 never meet in one tile
    editor->ApplyTextureBrush(x0, y0, x1, y1, 1);
    EXPECT_EQ(Kind(c.cornerX, c.cornerY), 3) << c.cornerX << ", " << c.cornerY;
    // The other three corners have only kind 3 outside them, which can meet 0, so they are painted
    // as usual.
    for (const Case& other : cases) {
      if (other.cornerX != c.cornerX || other.cornerY != c.cornerY) {
        EXPECT_EQ(Kind(other.cornerX, other.cornerY), 0);
      }
    }
    EXPECT_EQ(Kind(cx, cy), 0);
  }
}

TEST_F(TexturePaintingTest, TrashAtSizeOneHitsTheFirstCellAndShiftTakesItAway) {
  Kinds(0);
  editorGlobals.flags |= kEditorTextureTrash;
  editor->textureSize = 1;
  editor->ApplyTextureBrush(cx, cy, cx + 1, cy + 1, 1);
  EXPECT_TRUE(Trash(cx, cy));
  EXPECT_FALSE(Trash(cx + 1, cy));
  editor->ApplyTextureBrush(cx, cy, cx + 1, cy + 1, 2);
  EXPECT_FALSE(Trash(cx, cy));
}

TEST_F(TexturePaintingTest, ScatterTrashMarksAtMostOneCellInEverySixBySixSquare) {
  Kinds(0);
  editor->textureSize = 2;
  editor->ScatterTrash();
  i32 total = 0;
  // The squares are counted from the level's first cell, and the last row and column start no
  // square of their own.
  for (i32 by = level.y0; by < level.y1 - 1; by += 6)
    for (i32 bx = level.x0; bx < level.x1 - 1; bx += 6) {
      i32 marks = 0;
      for (i32 y = by; y < std::min(by + 6, level.y1); ++y)
        for (i32 x = bx; x < std::min(bx + 6, level.x1); ++x) marks += Trash(x, y) ? 1 : 0;
      EXPECT_LE(marks, 1) << bx << ", " << by;
      total += marks;
    }
  // Adding 4 before dividing rounds (extent - 1) / 6 up, which is the number of steps the loops
  // above take: an extent of 96 gives 100 / 6 = 16.
  const i32 squares = ((level.x1 - level.x0 + 4) / 6) * ((level.y1 - level.y0 + 4) / 6);
  // A square may stay without a mark, so only three quarters of them are required to have one: 192
  // of 16 x 16.
  EXPECT_GE(total, squares * 3 / 4);
  // Run 346: every mark goes.
  Run(346, 0);
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) ASSERT_FALSE(Trash(x, y)) << x << ", " << y;
}

TEST_F(TexturePaintingTest, AfterFillEveryCellHoldsAValidTile) {
  // Kinds 5 and 3 in diagonal stripes, so the fill has to replace a mixture rather than a uniform
  // level.
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) cellMaps.surface[CellIndex(x, y)] = u8((x + y) % 3 == 0 ? 5 : 3);
  editor->textureKind = 4;
  Run(347, 0);
  // A tile also takes corners from the next row and column, so the last ones begin no tile and are
  // left out.
  for (i32 y = level.y0; y < level.y1 - 1; ++y)
    for (i32 x = level.x0; x < level.x1 - 1; ++x) {
      ASSERT_EQ(Kind(x, y), 4);
      ASSERT_TRUE(terrain_fixture::HasValidTile(x, y)) << x << ", " << y;
    }
}

}  // namespace
}  // namespace editor_test
