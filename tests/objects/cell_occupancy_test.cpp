// Step tests between neighbouring cells read the passage bits of the right cell.
#include "objects/cell_occupancy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/cell_maps.h"

namespace {

// The cell words are global, so they are zeroed on both sides of a test and no occupancy or
// passage bit leaks into the next one. Altitudes, floors and elevation steps are not covered; a
// test that writes them resets them itself.
class CellOccupancyTest : public ::testing::Test {
 protected:
  CellOccupancyTest() { std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords); }
  ~CellOccupancyTest() override { std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords); }
  // ORs the bit in, so passages opened earlier in the same word stay open.
  static void Open(i32 x, i32 y, i32 bit) { cellMaps.cellWords[CellIndex(x, y)] |= 1u << bit; }
};

// An edge between two cells is stored once, in one of the two. A step by (0,1) from (20,20) reads
// bit 4 of (20,21), the same bit that a step back up from there reads. The table lists both
// directions of the four edge bits 4 to 7.
TEST_F(CellOccupancyTest, EachStepReadsItsEdgeBit) {
  struct Case {
    i32 dx, dy;
    i32 cellX, cellY;  // cell that holds the edge, relative to the start
    i32 bit;           // at level 0
  } cases[] = {
      {0, -1, 0, 0, 4}, {0, 1, 0, 1, 4},  {-1, 0, 0, 0, 5}, {1, 0, 1, 0, 5},
      {-1, -1, 0, 0, 6}, {1, 1, 1, 1, 6}, {1, -1, 0, 0, 7}, {-1, 1, -1, 1, 7},
  };
  for (const Case& c : cases)
    for (i32 level : {0, 1}) {
      // Without this reset, the closed check below could see a bit opened by the case before it.
      std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
      EXPECT_EQ(CanStepBetweenCells(20, 20, level, 20 + c.dx, 20 + c.dy, level), 0);
      // Level 1 keeps its edges four bits higher: the step by (1,0) reads bit 5 of (21,20) on
      // level 0 and bit 9 on level 1.
      Open(20 + c.cellX, 20 + c.cellY, c.bit + 4 * level);
      EXPECT_EQ(CanStepBetweenCells(20, 20, level, 20 + c.dx, 20 + c.dy, level), 1)
          << c.dx << "," << c.dy << " level " << level;
    }
  // Staying in place needs no open bit, while a step that changes level or spans two cells is
  // answered 0.
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 3, 3, 0), 1);
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 3, 4, 1), 0);
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 5, 3, 0), 0);
}

TEST_F(CellOccupancyTest, OccupancyKindsPerLevel) {
  SetOccupancyKind(7, 8, 0, kOccupancyBuilding);
  SetOccupancyKind(7, 8, 1, 2);
  EXPECT_EQ(GetOccupancyKind(7, 8, 0), kOccupancyBuilding);
  EXPECT_EQ(GetOccupancyKind(7, 8, 1), 2u);
  // Checks the packing itself: the level 0 kind starts at bit 12 and the level 1 kind at bit 15,
  // so the word is 0x4000 | 0x10000 = 0x14000. Writing one level leaves the other as it was.
  EXPECT_EQ(cellMaps.cellWords[CellIndex(7, 8)], 4u << 12 | 2u << 15);
  EXPECT_EQ(GetOccupancyKind(-1, 8, 0), kOccupancyFree);
}

TEST_F(CellOccupancyTest, FreeNeighboursAreTriedOutwardsFromTheDirection) {
  struct Case {
    u8 direction;
    i32 order[8][2];
  } cases[] = {
      {0, {{0, -1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {0, 1}}},
      {128, {{0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {0, -1}}},
  };
  // Direction 0 begins at negative y and 128 at the opposite side, then the search alternates
  // between the two flanks. With three cells taken for direction 0, the fourth entry (1,0) is the
  // answer, cell (31,30). At most seven are taken, so one neighbour stays free.
  for (const Case& c : cases)
    for (i32 taken = 0; taken < 8; ++taken) {
      std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
      for (i32 n = 0; n < taken; ++n)
        SetOccupancyKind(30 + c.order[n][0], 30 + c.order[n][1], 0, kOccupancyBuilding);
      CMapPos out;
      ASSERT_EQ(FindFreeNeighbourCell(30, 30, 0, c.direction, 0, 0, &out, 0), 1);
      EXPECT_EQ(out.x, 30 + c.order[taken][0]) << int(c.direction) << " " << taken;
      EXPECT_EQ(out.y, 30 + c.order[taken][1]) << int(c.direction) << " " << taken;
    }
  CMapPos out;
  // The words still hold the last pass, in which (30,29) is the one neighbour without a building.
  // It lies straight ahead for direction 0, yet the fifth argument of 2 rules it out.
  EXPECT_EQ(FindFreeNeighbourCell(30, 30, 0, 0, 2, 0, &out, 0), 0);  // land only around
}

TEST_F(CellOccupancyTest, TowardATargetNearbyOrTheNearestFreeNeighbour) {
  struct Case {
    i32 targetX, targetY;
    bool blockTarget;  // a building on the target's cell
    i32 x, y;
  } cases[] = {
      {31, 29, false, 31, 29}, {31, 29, true, 31, 29},  // a neighbour target is taken as it is
      {30, 30, true, 30, 30},                           // so is the start cell
      {40, 30, false, 31, 30}, {40, 30, true, 31, 29},  // the nearest free; ties go to the first
      {20, 20, false, 29, 29}, {30, 40, false, 30, 31},
  };
  for (const Case& c : cases) {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    if (c.blockTarget) SetOccupancyKind(c.targetX, c.targetY, 0, kOccupancyBuilding);
    // With (31,30) taken as well, (31,29) and (31,31) lie equally far from (40,30), which is what
    // makes this row a tie.
    if (c.blockTarget && c.targetX == 40) SetOccupancyKind(31, 30, 0, kOccupancyBuilding);
    // The target is a fine position with the cell in the high byte and 128 as the middle of the
    // cell: 40 gives 40 * 256 + 128 = 10368. The result in out is compared with plain cell
    // numbers.
    CMapPos target{u16(c.targetX << 8 | 128), u16(c.targetY << 8 | 128), 0};
    CMapPos out;
    ASSERT_EQ(FindFreeNeighbourCellToward(30, 30, 0, target, 0, 1, &out, 0), 1) << c.targetX;
    EXPECT_EQ(out.x, c.x) << c.targetX << "," << c.targetY;
    EXPECT_EQ(out.y, c.y) << c.targetX << "," << c.targetY;
  }
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  // A plain assignment replaces the whole word, so no passage bit is left beside the bridge kind.
  cellMaps.cellWords[CellIndex(30, 30)] = kCellKindBridge;  // every edge of the bridge closed
  CMapPos target{u16(31 << 8), u16(30 << 8), 0};
  CMapPos out;
  EXPECT_EQ(FindFreeNeighbourCellToward(30, 30, 0, target, 0, 0, &out, 0), 0);
}

// On level 0 an occupied cell's floor is altitude plus height, 100 + 300 = 400, and a free cell's
// is the altitude alone. Level 1 starts from 2048 and ignores the altitude: 2048 + 500 = 2548.
// Heights 385 and 448 both give step 1 and 449 gives 2.
TEST_F(CellOccupancyTest, MarkersFloorsAndElevationSteps) {
  struct Case {
    u32 kind;
    i32 level, height;
    u16 floor;
    u32 step;
  } cases[] = {
      {0, 0, 500, 100, 2},   {4, 0, 300, 400, 0},  {4, 0, 385, 485, 1}, {4, 0, 448, 548, 1},
      {4, 0, 449, 549, 2},   {2, 1, 500, 2548, 0}, {0, 1, 500, 2048, 0},
      {4, 0, 9000, 9100, 15},  // the step saturates in its nibble
  };
  for (const Case& c : cases)
    for (i32 x : {12, 13}) {
      std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
      cellMaps.altitude[CellIndex(x, 9)] = 100;
      SetCellMarkerAndFloor(c.kind, x, 9, c.level, c.height);
      EXPECT_EQ(GetOccupancyKind(x, 9, c.level), c.kind);
      EXPECT_EQ(cellMaps.floor[c.level][CellIndex(x, 9)], c.floor) << c.kind << " " << c.height;
      EXPECT_EQ(GetElevationStep(x, 9), c.step) << c.height << " x " << x;
      EXPECT_EQ(GetElevationStep(x ^ 1, 9), 0u);
      // A first argument of 0 clears the step even though a height of 1000 comes with it.
      SetCellHeightNibble(0, x, 9, 1000);
      EXPECT_EQ(GetElevationStep(x, 9), 0u);
      cellMaps.altitude[CellIndex(x, 9)] = 0;
      cellMaps.floor[c.level][CellIndex(x, 9)] = 0;
    }
  SetCellMarkerAndFloor(4, -1, 9, 0, 500);  // off the map: nothing written
  // The cell is on the map but level 2 is not a valid level, so the word of (9,9) has to stay 0.
  SetCellMarkerAndFloor(4, 9, 9, 2, 500);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(9, 9)], 0u);
}

}  // namespace
