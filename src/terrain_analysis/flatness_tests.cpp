// The cell flatness test and the building-site slope scan.
#include "terrain_analysis/flatness_tests.h"

#include <algorithm>
#include <cstdlib>

#include "terrain_analysis/terrain_limits.h"

namespace {

// Pattern values that split a cell along the diagonal through corners 0 and 2.
constexpr u32 kDiagonal02Patterns = 1u << 1 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 9 |
                                    1u << 10 | 1u << 11 | 1u << 12 | 1u << 14;

// The range of levels that would join the ground smoothly along one side of the site. Each sample
// takes the near altitude n and the far one f, and wants the level within t of both n and the
// continued slope 2n - f: n 100, f 96, t 6 leaves 98..106. A sample that would empty the range is
// skipped and breaks the chain; the side becomes usable after two fitting samples in a row, or one
// when it is a single cell long.
struct CSlopeSide {
  i32 low = -8191;
  i32 high = 8191;
  bool usable = false;
  bool chained = false;

  void Sample(i32 n, i32 f, i32 t, bool single) {
    const i32 low2 = std::max({low, n - t, 2 * n - f - t});
    const i32 high2 = std::min({high, n + t, 2 * n - f + t});
    if (low2 > high2) {
      chained = false;
      return;
    }
    low = low2;
    high = high2;
    if (chained || single) usable = true;
    chained = true;
  }
  bool Admits(i32 level) const { return usable && low <= level && level <= high; }
};

}  // namespace

// Twice the height difference between the midpoints of the two diagonals, 0 for a plane: corners
// 10, 20, 10, 10 split through 0 and 2 give 30 - 20 = 10.
i32 CellFold(const i32 c[4], bool diagonal02) {
  if (diagonal02) return c[1] + c[3] - 2 * ((c[0] + c[2]) >> 1);
  return c[0] + c[2] - 2 * ((c[1] + c[3]) >> 1);
}

i32 IsQuadFlat(const i32 corners[4]) {
  const i32 lo = std::min({corners[0], corners[1], corners[2], corners[3]});
  const i32 hi = std::max({corners[0], corners[1], corners[2], corners[3]});
  if (hi - lo > SteepCellLimit()) return 0;
  const bool diagonal02 = (kDiagonal02Patterns >> CornerNearnessPattern(corners, lo, hi)) & 1;
  return std::abs(CellFold(corners, diagonal02)) <= CellTwistLimit() ? 1 : 0;
}

i32 ScanTerrainSlope(const CCellRect& site, const CCellRect& bounds, i32& height, i32& spare) {
  spare = 0;
  const i32 x0 = site.x0, y0 = site.y0, x1 = site.x1, y1 = site.y1;
  if (x1 < x0 || y1 < y0) return 0;
  // The sides read two corners before the site and three past its last cell, and all must lie
  // inside the bounds.
  if (x0 - 2 < bounds.x0 || y0 - 2 < bounds.y0 || x1 + 3 >= bounds.x1 || y1 + 3 >= bounds.y1) return 0;
  const i32 t = EdgeSlopeTolerance();
  CSlopeSide north, south, west, east;
  for (i32 x = x0; x <= x1; ++x) {
    north.Sample(CornerAltitude(x, y0 - 1), CornerAltitude(x, y0 - 2), t, x0 == x1);
    south.Sample(CornerAltitude(x, y1 + 2), CornerAltitude(x, y1 + 3), t, x0 == x1);
  }
  for (i32 y = y0; y <= y1; ++y) {
    west.Sample(CornerAltitude(x0 - 1, y), CornerAltitude(x0 - 2, y), t, y0 == y1);
    east.Sample(CornerAltitude(x1 + 2, y), CornerAltitude(x1 + 3, y), t, y0 == y1);
  }
  if (!north.usable && !south.usable && !west.usable && !east.usable) return 0;
  i64 sum = 0;
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) sum += CornerAltitude(x, y);
  const i32 mean = i32(sum / (i64(x1 - x0 + 1) * i64(y1 - y0 + 1)));
  // One side that meets the mean level smoothly is enough.
  for (const CSlopeSide* side : {&north, &south, &west, &east})
    if (side->Admits(mean)) {
      height = mean;
      return 1;
    }
  return 0;
}
