// Edge opening and folds, pocket cleanup by size, window refinement with the occupancy veto,
// and tunnel links.
#include "terrain_analysis/passability_edges.h"

#include <gtest/gtest.h>

#include "gamedata/cell_word.h"
#include "terrain_fixture.h"

namespace {

using namespace terrain_fixture;

// Works on the shared cell maps, cleared before each test. With a size of 64 and a border of 4 the
// playable cells run from 5 to 58, which is where the edge expectations change.
class PassabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMaps();
    level.rect = {0, 0, 64, 64};
    level.borderWidth = 4;
  }
  // Replaces the kind and keeps the cell's other bits, so edges and object markers set earlier
  // survive a change of kind.
  void SetKindAt(i32 x, i32 y, u32 kind) { cellMaps.cellWords[CellIndex(x, y)] = WithCellKind(cellMaps.cellWords[CellIndex(x, y)], kind); }
  void FillKinds(u32 kind) {
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x) SetKindAt(x, y, kind);
  }
  // Masks out everything but the ground layer's edge bits, so that kinds and tunnel links do not
  // disturb a comparison.
  u32 Edges(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)] & kLayer0Edges; }
  CLevelMaps level;
};

// A cell stores its edges toward the west, north and the two northern diagonals. An edge opens
// when the neighbour is playable too, so the first column loses its western ones and the last
// column, 58, its north-eastern one.
TEST_F(PassabilityTest, FlatGroundOpensEveryInnerEdge) {
  EXPECT_EQ(UpdatePassabilityEdges(level, 0, 0, 63, 63), 1);
  EXPECT_EQ(Edges(20, 20), kLayer0Edges);
  EXPECT_EQ(Edges(6, 6), kLayer0Edges);
  EXPECT_EQ(Edges(5, 20), kEdgeNorth | kEdgeNorthEast);  // first playable column
  EXPECT_EQ(Edges(20, 5), kEdgeWest);                   // first playable row
  EXPECT_EQ(Edges(57, 20), kLayer0Edges);
  EXPECT_EQ(Edges(58, 20), kEdgeNorth | kEdgeWest | kEdgeNorthWest);
  for (i32 i : {0, 4, 59, 63}) {
    if (i > 0) {
      EXPECT_EQ(Edges(i, 20) & (kEdgeWest | kEdgeNorth), 0u) << i;
    }
  }
}

TEST_F(PassabilityTest, RampsOpenAndBendsClose) {
  // Rising 100 per corner toward the north: every north edge continues the slope.
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(5000 - 100 * y);
  UpdatePassabilityEdges(level, 0, 0, 63, 63);
  EXPECT_NE(Edges(20, 20) & kEdgeNorth, 0u);
  // The slope changes by 200 between rows 30 and 31.
  for (i32 y = 31; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(1900 + 100 * (y - 31));
  UpdatePassabilityEdges(level, 0, 0, 63, 63);
  EXPECT_EQ(Edges(20, 31) & kEdgeNorth, 0u);
  // Cells 32 and 33 lie on the same new slope, so the edge between them is open: the bend closes
  // an edge, not the steepness.
  EXPECT_NE(Edges(20, 33) & kEdgeNorth, 0u);
}

// Neighbouring corners differ by 200, so the cell is bent across its diagonal. It becomes kind 11,
// the kind the pocket tests use as a barrier, and loses its own edges.
TEST_F(PassabilityTest, FoldAcrossTheDiagonalMakesACliff) {
  Corners(20, 20, 2000, 2200, 2000, 2200);
  cellMaps.surface[CellIndex(20, 20)] |= kSurfaceDiagonalBit;
  UpdatePassabilityEdges(level, 0, 0, 63, 63);
  EXPECT_EQ(KindAt(20, 20), 11u);
  EXPECT_EQ(Edges(20, 20), 0u);
  // Beside a cliff the edge toward it stays closed.
  EXPECT_EQ(Edges(21, 20) & kEdgeWest, 0u);
}

TEST_F(PassabilityTest, PocketsOfOneAndTwoCloseAndThreeStay) {
  // Kind 11 everywhere keeps the pockets apart, so each is measured by itself.
  FillKinds(11);
  // With a limit of 2, a small pocket of kind 0 turns into 15 and one of kind 8 into 14, while
  // three cells stay as they are.
  struct {
    i32 x, y, size;
    u32 kind;
    u32 expected;
  } pockets[] = {{10, 10, 1, 0, 15}, {20, 10, 2, 8, 14}, {30, 10, 3, 8, 8}, {10, 20, 2, 14, 14}, {20, 20, 3, 0, 0}};
  for (const auto& p : pockets)
    for (i32 i = 0; i < p.size; ++i) {
      SetKindAt(p.x + i, p.y, p.kind);
      // Cells of a pocket are joined by an open edge to the west. Without it a row of three would
      // count as three pockets of one and be closed.
      if (i > 0) cellMaps.cellWords[CellIndex(p.x + i, p.y)] |= kEdgeWest;
    }
  EXPECT_EQ(RemoveSmallAreas(level, 0, 0, 63, 63, 2), 1);
  for (const auto& p : pockets)
    for (i32 i = 0; i < p.size; ++i) EXPECT_EQ(KindAt(p.x + i, p.y), p.expected) << p.x << "," << p.y;
  EXPECT_EQ(RemoveSmallAreas(level, 0, 0, 63, 63, 2), 1);  // kind 14 is kept, 15 is not a start
  EXPECT_EQ(KindAt(10, 20), 14u);
}

TEST_F(PassabilityTest, BlockedCellsStartNoFlood) {
  FillKinds(11);
  SetKindAt(10, 10, 0);
  // The object marker on layer 0 is the one difference from a single free cell of kind 0, which
  // would be closed as 15.
  cellMaps.cellWords[CellIndex(10, 10)] = WithCellObjectMarker(cellMaps.cellWords[CellIndex(10, 10)], 0, 4);
  EXPECT_EQ(RemoveSmallAreas(level, 0, 0, 63, 63, 2), 0);
  EXPECT_EQ(KindAt(10, 10), 0u);
}

// A window of 5 around (30, 30) covers cells 28 to 32. The centre takes the higher kind of its
// pair (0 and 2, 1 and 3, 9 and 10) when the whole window allows it, and falls back to the lower
// one when a single cell does not.
TEST_F(PassabilityTest, RefinementPairsFollowTheWindow) {
  struct {
    u32 field, centre, spoiler, expectedWith, expectedWithout;
  } cases[] = {{0, 0, 4, 2, 0}, {2, 2, 4, 2, 0}, {1, 1, 11, 3, 1}, {7, 3, 8, 3, 1}, {9, 9, 8, 10, 9}, {10, 10, 0, 10, 9}};
  for (const auto& c : cases) {
    FillKinds(c.field);
    SetKindAt(30, 30, c.centre);
    RefineCellKinds(level, 30, 30, 30, 30, 5);
    EXPECT_EQ(KindAt(30, 30), c.expectedWith) << c.centre;
    SetKindAt(32, 32, c.spoiler);  // the window's corner
    RefineCellKinds(level, 30, 30, 30, 30, 5);
    EXPECT_EQ(KindAt(30, 30), c.expectedWithout) << c.centre;
    // With the field restored the centre would rise again, so if it stays low, the object at the
    // opposite corner is the cause.
    SetKindAt(32, 32, c.field);
    cellMaps.cellWords[CellIndex(28, 28)] = WithCellObjectMarker(cellMaps.cellWords[CellIndex(28, 28)], 0, 4);
    RefineCellKinds(level, 30, 30, 30, 30, 5);
    EXPECT_EQ(KindAt(30, 30), c.expectedWithout) << "occupied " << c.centre;
    // FillKinds changes kinds but leaves markers alone, so this one would otherwise still block
    // the next case.
    cellMaps.cellWords[CellIndex(28, 28)] = WithCellObjectMarker(cellMaps.cellWords[CellIndex(28, 28)], 0, 0);
  }
}

TEST_F(PassabilityTest, TunnelLinksFollowNeighbours) {
  // A block of three by three tunnel cells, so its middle has a neighbour in each linked
  // direction. The expected values give the bits as 0x100 north, 0x200 west, 0x400 north-west and
  // 0x800 north-east.
  for (i32 y = 10; y <= 12; ++y)
    for (i32 x = 10; x <= 12; ++x) cellMaps.cellWords[CellIndex(x, y)] |= kCellLayer1Floor;
  cellMaps.cellWords[CellIndex(20, 20)] |= 0xF00;  // stale links on a cell without a tunnel
  EXPECT_EQ(UpdateTunnelLinks(level, 0, 0, 64, 64), 1);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(11, 11)] & 0xF00, 0xF00u);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(10, 11)] & 0xF00, 0x900u);  // north, north-east
  EXPECT_EQ(cellMaps.cellWords[CellIndex(12, 11)] & 0xF00, 0x700u);  // north, west, north-west
  EXPECT_EQ(cellMaps.cellWords[CellIndex(11, 10)] & 0xF00, 0x200u);  // west only
  // This cell has a tunnel to its west but none of its own, so it gets no link.
  EXPECT_EQ(cellMaps.cellWords[CellIndex(13, 11)] & 0xF00, 0u);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(20, 20)] & 0xF00, 0u);
}

}  // namespace
