// Footprint covering, rectangles, adjacency, directions between cells and octagonal distance.
#include "objects/footprints.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 Code(u32 cells, u32 ax, u32 ay) { return cells | ax << 30 | ay << 28; }
constexpr u32 kTwoByTwo = Code(0xCC00, 1, 1);  // cells (0..1, 0..1), anchor (1, 1)

TEST(Footprints, ATwoByTwoAnchoredAtOneOneCoversTheCellsUpAndLeft) {
  std::vector<std::pair<i32, i32>> cells;
  ForEachFootprintCell(kTwoByTwo, 10, 10, [&](i32 x, i32 y) { cells.push_back({x, y}); });
  EXPECT_EQ(cells, (std::vector<std::pair<i32, i32>>{{9, 9}, {10, 9}, {9, 10}, {10, 10}}));
  EXPECT_EQ(GetFootprintRectAt(kTwoByTwo, 10, 10), (CCellRect{9, 9, 11, 11}));
  struct Case {
    i32 x, y;
    bool covered, next, around;
  } cases[] = {
      {9, 9, true, false, false},   {10, 10, true, false, false}, {11, 10, false, true, true},
      {10, 8, false, true, true},   {11, 11, false, false, true}, {8, 8, false, false, true},
      {12, 10, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FootprintCoversCell(kTwoByTwo, 10, 10, c.x, c.y), c.covered) << c.x << "," << c.y;
    EXPECT_EQ(IsCellNextToCode(kTwoByTwo, false, 10, 10, c.x, c.y), c.next) << c.x << "," << c.y;
    EXPECT_EQ(IsCellAroundCode(kTwoByTwo, false, 10, 10, c.x, c.y), c.around)
        << c.x << "," << c.y;
  }
}

TEST(Footprints, MasksPlaceTheFootprintMirroredWithABorder) {
  EXPECT_EQ(FootprintCodeToMask(kOneCellFootprint), u64(1) << 36);
  u64 cross = 0;
  for (int bit : {28, 35, 36, 37, 44}) cross |= u64(1) << bit;
  EXPECT_EQ(FootprintCodeToCrossMask(kOneCellFootprint), cross);
  EXPECT_EQ(__builtin_popcountll(FootprintCodeToRingMask(kOneCellFootprint)), 9);
  EXPECT_EQ(GetMaskRect(0, 3, 4), (CCellRect{9, 10, 3, 4}));
}

TEST(Footprints, OneCellNeighbours) {
  EXPECT_TRUE(IsCellNextToCode(kOneCellFootprint, true, 5, 5, 5, 6));
  EXPECT_FALSE(IsCellNextToCode(kOneCellFootprint, true, 5, 5, 6, 6));
  EXPECT_TRUE(IsCellAroundCode(kOneCellFootprint, true, 5, 5, 6, 6));
  EXPECT_FALSE(IsCellAroundCode(kOneCellFootprint, true, 5, 5, 5, 5));
}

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

TEST(Directions, AFootprintEdgeNeighbourDecidesFirst) {
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwo, false, 10, 10, 9, 11), 0);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwo, false, 10, 10, 9, 8), 128);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwo, false, 10, 10, 8, 10), 64);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwo, false, 10, 10, 11, 9), 192);
  EXPECT_EQ(DirectionFromFootprint(kTwoByTwo, false, 10, 10, 14, 14), 224);
}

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
