// The tool panel's button grids: how many columns and rows fit an area, the gaps between them,
// where the first cell lies and the grid's size, and the grids that cannot be laid out.
#include <gtest/gtest.h>

#include "editor/tool_panel_layout.h"

namespace {

TEST(ToolPanelLayoutTest, AGridFitsItsCellsIntoTheAreaOrFails) {
  const struct {
    const char* what;
    UIRect area;
    i32 count, cw, ch;
    bool compact;
    bool fits;
    i32 cols, rows, gap, left, top, width, height;
  } cases[] = {
      {"one column of three in a wide area", {0, 0, 300, 100}, 3, 80, 30, false, true, 1, 3, 2, 2, 3, 84, 98},
      {"half a column left: compact keeps two", {0, 0, 300, 70}, 3, 80, 30, true, true, 2, 2, 3, 3, 3, 169, 69},
      {"compact packs four into two rows", {0, 0, 300, 100}, 4, 80, 30, true, true, 2, 2, 13, 13, 13, 199, 99},
      {"a tall area fills rows across", {0, 0, 100, 300}, 3, 40, 30, false, true, 2, 2, 6, 7, 6, 98, 78},
      {"twelve cells too wide for the area", {0, 0, 100, 40}, 12, 40, 30, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"a cell of no width (no font)", {0, 0, 300, 100}, 3, 0, 30, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"a cell of no height", {0, 0, 300, 100}, 3, 80, 0, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"no column fits a narrow tall area", {0, 0, 30, 300}, 3, 40, 30, false, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGridPlan plan{};
    ASSERT_EQ(PlanButtonGrid(c.area, c.count, c.cw, c.ch, c.compact, -1, &plan), c.fits);
    if (!c.fits) {
      EXPECT_EQ(plan.size.width, -1);
      EXPECT_EQ(plan.size.height, -1);
      continue;
    }
    EXPECT_EQ(plan.cols, c.cols);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.gap, c.gap);
    EXPECT_EQ(plan.left, c.left);
    EXPECT_EQ(plan.top, c.top);
    EXPECT_EQ(plan.size.width, c.width);
    EXPECT_EQ(plan.size.height, c.height);
  }
}

// A grid that fails creates nothing and answers (-1, -1), and takes no room: the caller's next
// control starts where the grid would have (adding the -1 put it a pixel outside the page).
TEST(ToolPanelLayoutTest, AGridWithoutMeasuredCaptionsCreatesNothing) {
  u32 kinds[2] = {kGridPush, kGridPush};
  CButtonGridSpec buttonGrid;
  buttonGrid.count = 2;
  buttonGrid.kinds = kinds;
  const CGridSize size = CreateButtonGrid(nullptr, UIRect{0, 0, 200, 100}, buttonGrid);
  EXPECT_EQ(size.width, -1);
  EXPECT_EQ(size.height, -1);
  EXPECT_EQ(AfterGrid(false, 10, size), 10);
}

}  // namespace
