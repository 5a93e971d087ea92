// The circle span table: discs by integer square roots, radius 1 as a 3 x 3 square.
#include "gamedata/circle_spans.h"

#include <gtest/gtest.h>

namespace {

TEST(CircleSpans, RowsOfDiscs) {
  BuildCircleSpanTable();
  struct Case {
    i32 radius, dy, first, last;
  } cases[] = {
      {0, 0, 32, 32}, {0, 1, 0, -1},  {1, -1, 31, 33}, {1, 1, 31, 33}, {1, 2, 0, -1},
      {5, 0, 27, 37}, {5, 3, 28, 36}, {5, -5, 32, 32}, {5, 6, 0, -1},  {31, 31, 32, 32},
      {31, 0, 1, 63}, {31, 33, 0, -1},
  };
  for (const Case& c : cases) {
    CCircleSpan span = CircleSpan(c.radius, c.dy);
    EXPECT_EQ(span.first, c.first) << c.radius << " " << c.dy;
    EXPECT_EQ(span.last, c.last) << c.radius << " " << c.dy;
  }
}

}  // namespace
