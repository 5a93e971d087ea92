// The tile orientation table: its corners, each L/H pair once per orientation, and the
// mirrored orientations winding the other way round the cell.
#include "terrain/tile_orientation.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Twice the signed area of the corners' (u, v) polygon taken round the cell:
// (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1).
float Winding(const float* t) {
  const int order[4] = {0, 1, 3, 2};
  float area = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float* a = t + 2 * order[i];
    const float* b = t + 2 * order[(i + 1) % 4];
    area += a[0] * b[1] - b[0] * a[1];
  }
  return area;
}

TEST(TileOrientation, EachOrientationUsesEveryLowHighPairOnceAndMirrorsWindBack) {
  EXPECT_EQ(TileOrientationTable[0][0], 0.015625f);
  EXPECT_EQ(TileOrientationTable[0][1], 0.015625f);
  EXPECT_EQ(TileOrientationTable[0][6], 0.984375f);
  EXPECT_EQ(TileOrientationTable[0][7], 0.984375f);
  for (u32 r = 0; r < kTileOrientations; ++r) {
    std::set<std::pair<float, float>> pairs;
    for (int corner = 0; corner < 4; ++corner) {
      const float u = TileOrientationTable[r][2 * corner], v = TileOrientationTable[r][2 * corner + 1];
      EXPECT_TRUE(u == kTileLow || u == kTileHigh) << r;
      EXPECT_TRUE(v == kTileLow || v == kTileHigh) << r;
      pairs.insert({u, v});
    }
    EXPECT_EQ(pairs.size(), 4u) << r;
    const float winding = Winding(TileOrientationTable[r]);
    EXPECT_GT(winding * (r < 4 ? 1.0f : -1.0f), 0.0f) << r;
  }
  // A quarter turn moves each corner's coordinates one corner on round the cell.
  const int round[4] = {0, 1, 3, 2};
  for (u32 r = 0; r < 3; ++r) {
    for (int i = 0; i < 4; ++i) {
      const int from = round[i], to = round[(i + 1) % 4];
      EXPECT_EQ(TileOrientationTable[r + 1][2 * to], TileOrientationTable[r][2 * from]) << r;
      EXPECT_EQ(TileOrientationTable[r + 1][2 * to + 1], TileOrientationTable[r][2 * from + 1]) << r;
    }
  }
  EXPECT_EQ(TileOrientationOf(0x0E00), 7u);
  EXPECT_EQ(ChunkWidth * ChunkHeight, 64u);
}

}  // namespace
