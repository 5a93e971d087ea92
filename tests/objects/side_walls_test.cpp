// Walls on cell sides close the step across their side, from either cell, and every
// diagonal that passes that side.
#include "objects/side_walls.h"

#include <gtest/gtest.h>

#include "wall_fixture.h"

namespace {

using namespace testing_support;

TEST(SideWalls, AWallClosesTheStepsAcrossItsSide) {
  CWalls walls;
  walls.Add(10, 10, 0, 0);   // north side of (10, 10)
  walls.Add(20, 11, 0, 1);   // east side of (20, 11), across a block edge to (21, 11)
  walls.Add(30, 30, 1, 2);   // south side, on level 1
  walls.Add(40, 40, 0, -1);  // a passive that blocks nothing
  struct Case {
    i32 x0, y0, level0, x1, y1, level1;
    i32 blocked;
  } cases[] = {
      {10, 10, 0, 10, 9, 0, 1},  {10, 9, 0, 10, 10, 0, 1},   // from either cell
      {10, 10, 0, 10, 11, 0, 0}, {10, 10, 0, 11, 10, 0, 0},  // the other sides stay open
      {10, 10, 0, 11, 9, 0, 1},  {9, 9, 0, 10, 10, 0, 1},    // diagonals past the wall
      {11, 9, 0, 10, 10, 0, 1},  {10, 10, 0, 9, 11, 0, 0},
      {20, 11, 0, 21, 11, 0, 1}, {21, 11, 0, 20, 11, 0, 1},
      {30, 30, 1, 30, 31, 1, 1}, {30, 30, 0, 30, 31, 0, 0},  // only at the wall's level
      {30, 30, 1, 30, 31, 0, 0},                             // different levels
      {10, 10, 0, 10, 10, 0, 1}, {10, 10, 0, 10, 8, 0, 0},   // same cell; not neighbours
      {40, 40, 0, 40, 39, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsStepBlockedByWall(c.x0, c.y0, c.level0, c.x1, c.y1, c.level1), c.blocked)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " level " << c.level0;
}

}  // namespace
