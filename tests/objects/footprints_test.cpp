// Footprint covering, rectangles, adjacency, directions between cells and octagonal distance.
#include "objects/footprints.h"

#include <gtest/gtest.h>

namespace {

// The low 16 bits are a four by four grid, one hex digit per row with row 0 highest, and the
// highest bit of a digit is column 0. The anchor's column sits in bits 30 and 31, its row in bits
// 28 and 29.
constexpr u32 Code(u32 cells, u32 ax, u32 ay) { return cells | ax << 30 | ay << 28; }
constexpr u32 kTwoByTwoCode = Code(0xCC00, 1, 1);  // cells (0..1, 0..1), anchor (1, 1)

TEST(Footprints, ATwoByTwoAnchoredAtOneOneCoversTheCellsUpAndLeft) {
  std::vector<std::pair<i32, i32>> cells;
  // The anchor cell lands on (10, 10), so column 0 and row 0 fall on 10 - 1 = 9. Cells are visited
  // row by row, and the rectangle's far edges, 11 and 11, are exclusive.
  ForEachFootprintCell(kTwoByTwoCode, 10, 10, [&](i32 x, i32 y) { cells.push_back({x, y}); });
  EXPECT_EQ(cells, (std::vector<std::pair<i32, i32>>{{9, 9}, {10, 9}, {9, 10}, {10, 10}}));
  EXPECT_EQ(GetFootprintRectAt(kTwoByTwoCode, 10, 10), (CCellRect{9, 9, 11, 11}));
  // A next cell shares an edge with the footprint, an around cell may also touch only at a corner,
  // like (11, 11), and covered cells are neither.
  struct Case {
    i32 x, y;
    bool covered, next, around;
  } cases[] = {
      {9, 9, true, false, false},   {10, 10, true, false, false}, {11, 10, false, true, true},
      {10, 8, false, true, true},   {11, 11, false, false, true}, {8, 8, false, false, true},
      {12, 10, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FootprintCoversCell(kTwoByTwoCode, 10, 10, c.x, c.y), c.covered) << c.x << "," << c.y;
    EXPECT_EQ(IsCellNextToCode(kTwoByTwoCode, false, 10, 10, c.x, c.y), c.next) << c.x << "," << c.y;
    EXPECT_EQ(IsCellAroundCode(kTwoByTwoCode, false, 10, 10, c.x, c.y), c.around)
        << c.x << "," << c.y;
  }
}

// The mask is eight cells wide, so the neighbours of bit 36 are 35 and 37 beside it and 28 and 44
// a row away. The ring is the full three by three block with the cell itself, hence 9 bits.
TEST(Footprints, MasksPlaceTheFootprintMirroredWithABorder) {
  EXPECT_EQ(FootprintCodeToMask(kOneCellFootprint), u64(1) << 36);
  u64 cross = 0;
  for (int bit : {28, 35, 36, 37, 44}) cross |= u64(1) << bit;
  EXPECT_EQ(FootprintCodeToCrossMask(kOneCellFootprint), cross);
  EXPECT_EQ(__builtin_popcountll(FootprintCodeToRingMask(kOneCellFootprint)), 9);
  // An empty mask leaves the low edges above the high ones, so the rectangle holds no cell.
  EXPECT_EQ(GetMaskRect(0, 3, 4), (CCellRect{9, 10, 3, 4}));
}

// Asymmetric footprints, one code per direction quadrant, standing on (20, 30); the expected
// rectangles are the covering rule worked by hand: cell (x - ax + col, y - ay + row).
struct QuadrantCase {
  u32 code;
  CCellRect rect;
};
// For example, 0x0007 anchored at (2, 3) starts at x = 20 - 2 + 1 = 19 and y = 30 - 3 + 3 = 30,
// the same cells as the first entry although the code is different.
constexpr QuadrantCase kThreeByOne[4] = {
    {Code(0xE000, 1, 0), {19, 30, 22, 31}},  // row 0, columns 0..2
    {Code(0x8880, 0, 1), {20, 29, 21, 32}},  // column 0, rows 0..2
    {Code(0x0007, 2, 3), {19, 30, 22, 31}},  // row 3, columns 1..3
    {Code(0x1110, 3, 2), {20, 28, 21, 31}},  // column 3, rows 0..2
};
constexpr QuadrantCase kTwoByThree[4] = {
    {Code(0xCCC0, 1, 2), {19, 28, 21, 31}},  // columns 0..1, rows 0..2
    {Code(0xEE00, 2, 1), {18, 29, 21, 31}},  // columns 0..2, rows 0..1
    {Code(0x0666, 2, 3), {19, 28, 21, 31}},  // columns 1..2, rows 1..3
    {Code(0x0077, 3, 3), {18, 29, 21, 31}},  // columns 1..3, rows 2..3
};

TEST(Footprints, MaskRectangleAndFootprintRectangleAreOneRule) {
  for (const QuadrantCase* shape : {kThreeByOne, kTwoByThree}) {
    for (i32 q = 0; q < 4; ++q) {
      const QuadrantCase& c = shape[q];
      const i32 ax = FootprintAnchorColumn(c.code);
      const i32 ay = FootprintAnchorRow(c.code);
      EXPECT_EQ(GetFootprintRectAt(c.code, 20, 30), c.rect) << std::hex << c.code;
      // The mask has a border of one cell around the grid, so its origin lies one cell further
      // left and up than the footprint's.
      EXPECT_EQ(GetMaskRect(FootprintCodeToMask(c.code), 20 - ax - 1, 30 - ay - 1), c.rect)
          << std::hex << c.code;
      // Every covered cell lies inside, and the rectangle is no larger than the cells.
      i32 cells = 0;
      ForEachFootprintCell(c.code, 20, 30, [&](i32 x, i32 y) {
        ++cells;
        EXPECT_TRUE(x >= c.rect.x0 && x < c.rect.x1 && y >= c.rect.y0 && y < c.rect.y1);
      });
      // With every cell inside, a count equal to the area means the rectangle is completely filled
      // and so cannot be smaller.
      EXPECT_EQ(cells, (c.rect.x1 - c.rect.x0) * (c.rect.y1 - c.rect.y0));
    }
  }
}

TEST(Footprints, OneCellNeighbours) {
  EXPECT_TRUE(IsCellNextToCode(kOneCellFootprint, true, 5, 5, 5, 6));
  EXPECT_FALSE(IsCellNextToCode(kOneCellFootprint, true, 5, 5, 6, 6));
  EXPECT_TRUE(IsCellAroundCode(kOneCellFootprint, true, 5, 5, 6, 6));
  EXPECT_FALSE(IsCellAroundCode(kOneCellFootprint, true, 5, 5, 5, 5));
}

// A full turn is 256 steps: 0 points to greater y, 64 to smaller x, 128 to smaller y and 192 to
// greater x. The offset (1, 4) is about 14 degrees, 10 steps, off 0, giving 256 - 10 = 246. The
// same cell answers 128.
TEST(Directions, BetweenCells) {
  struct Case {
    i32 x, y;
    u8 direction;
  } cases[] = {
      {5, 9, 0},   {5, 1, 128}, {9, 5, 192}, {1, 5, 64},  {9, 9, 224},
      {1, 9, 32},  {1, 1, 96},  {9, 1, 160}, {5, 5, 128}, {6, 9, 246},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DirectionBetweenCells(5, 5, c.x, c.y), c.direction) << c.x << "," << c.y;
}

// Cell (9, 11) lies diagonally from the anchor but shares an edge with the footprint, so the
// answer is the straight 0. Cell (14, 14) touches nothing and gets the diagonal 224 from the
// anchor.
TEST(Directions, AFootprintEdgeNeighbourDecidesFirst) {
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwoCode, false, 10, 10, 9, 11), 0);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwoCode, false, 10, 10, 9, 8), 128);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwoCode, false, 10, 10, 8, 10), 64);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwoCode, false, 10, 10, 11, 9), 192);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwoCode, false, 10, 10, 14, 14), 224);
}

// The flat distance is the larger offset plus half the smaller, in whole numbers and without
// signs: 7 + 7 / 2 = 10. Height adds a quarter when it is small, 8 + 2 + 1 = 11, and leads when it
// is the largest, as in (1, 1, 8).
TEST(Distances, Octagonal) {
  struct Case {
    i32 dx, dy, dz, flat, solid;
  } cases[] = {
      {0, 0, 0, 0, 0}, {3, 0, 0, 3, 3}, {3, 4, 0, 5, 5}, {-4, 3, 0, 5, 5},
      {-7, -7, 0, 10, 10}, {8, 4, 4, 10, 11}, {1, 1, 8, 1, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OctagonalDistance(c.dx, c.dy), c.flat) << c.dx << "," << c.dy;
    EXPECT_EQ(OctagonalDistance3(c.dx, c.dy, c.dz), c.solid) << c.dx << "," << c.dy << "," << c.dz;
  }
}

}  // namespace
