// Step tests between neighbouring cells read the passage bits of the right cell.
#include "objects/cell_occupancy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/cell_maps.h"

namespace {

class CellOccupancyTest : public ::testing::Test {
 protected:
  CellOccupancyTest() { std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords); }
  ~CellOccupancyTest() override { std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords); }
  static void Open(i32 x, i32 y, i32 bit) { cellMaps.cellWords[CellIndex(x, y)] |= 1u << bit; }
};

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
      std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
      EXPECT_EQ(CanStepBetweenCells(20, 20, level, 20 + c.dx, 20 + c.dy, level), 0);
      Open(20 + c.cellX, 20 + c.cellY, c.bit + 4 * level);
      EXPECT_EQ(CanStepBetweenCells(20, 20, level, 20 + c.dx, 20 + c.dy, level), 1)
          << c.dx << "," << c.dy << " level " << level;
    }
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 3, 3, 0), 1);
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 3, 4, 1), 0);
  EXPECT_EQ(CanStepBetweenCells(3, 3, 0, 5, 3, 0), 0);
}

TEST_F(CellOccupancyTest, OccupancyKindsPerLevel) {
  SetOccupancyKind(7, 8, 0, kOccupancyBuilding);
  SetOccupancyKind(7, 8, 1, 2);
  EXPECT_EQ(GetOccupancyKind(7, 8, 0), kOccupancyBuilding);
  EXPECT_EQ(GetOccupancyKind(7, 8, 1), 2u);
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
  EXPECT_EQ(FindFreeNeighbourCell(30, 30, 0, 0, 2, 0, &out, 0), 0);  // land only around
}

}  // namespace
