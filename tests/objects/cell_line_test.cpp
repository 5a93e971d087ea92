// The cells a line command lays between two cells, thin and thick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "objects/cell_line.h"

namespace {

using Cells = std::vector<std::pair<i32, i32>>;

Cells Trace(i32 x0, i32 y0, i32 x1, i32 y1, i32 mode) {
  CMapPosArray out;
  out.Add(CMapPos{9, 9, 9});
  TraceCellLine(x0, y0, x1, y1, mode, out);
  Cells cells;
  for (const CMapPos& cell : out) {
    EXPECT_EQ(cell.z, 0);
    cells.emplace_back(cell.x, cell.y);
  }
  return cells;
}

TEST(CellLine, ThinLinesStepThroughOneCornerAtEachDiagonalMove) {
  struct Case {
    i32 x0, y0, x1, y1;
    Cells cells;
  } cases[] = {
      {0, 0, 2, 2, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}},
      {0, 0, 2, 1, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {5, 7, 5, 7, {{5, 7}}},
      {3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      // Cells off the map are taken to its edge.
      {-4, 255, -1, 300, {{0, 255}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Trace(c.x0, c.y0, c.x1, c.y1, kCellLineThin), c.cells)
        << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

TEST(CellLine, ThickLinesAddBothCornersOfEachDiagonalMove) {
  EXPECT_EQ(Trace(0, 0, 2, 2, 0),
            (Cells{{0, 0}, {1, 1}, {0, 1}, {2, 1}, {1, 1}, {2, 2}, {1, 2}, {3, 2}}));
  // A straight thick line keeps its end cell.
  EXPECT_EQ(Trace(0, 0, 3, 0, 2), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

}  // namespace
