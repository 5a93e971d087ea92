// The one-bit silhouette raster: the bounds' mapping onto cells 2..30, the triangle fill on
// flat and sloped edges, the mirrored image with its border, and what no bounds or corners
// outside the raster do.
#include "mesh/silhouette_raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u32> Pixels(const CSilhouetteRaster& raster, u32 value) {
  std::vector<u32> pixels(kSilhouetteSize * kSilhouetteSize, 7);
  raster.ExpandToPixels(pixels.data(), value);
  return pixels;
}

i32 SetCellCount(const CSilhouetteRaster& raster) {
  i32 count = 0;
  for (u32 row : raster.rows) count += __builtin_popcount(row);
  return count;
}

TEST(SilhouetteRaster, BoundsMapPointsOntoCellsTwoToThirty) {
  CSilhouetteRaster raster;
  raster.SetBounds(0, 10, 4, 20);
  EXPECT_EQ(raster.minX, 0.0f);
  EXPECT_EQ(raster.maxX, 4.0f);
  EXPECT_EQ(raster.minY, 10.0f);
  EXPECT_EQ(raster.maxY, 20.0f);
  const struct {
    float x, y;
    i32 column, row;
  } cases[] = {{2, 15, 16, 16}, {0, 10, 2, 2}, {4, 15, 30, 16}, {3.99f, 19.99f, 29, 29}, {-100, 500, 0, 31}};
  for (const auto& c : cases) {
    raster.Clear();
    raster.AddTriangle(c.x, c.y, c.x, c.y, c.x, c.y);
    EXPECT_TRUE(raster.IsSet(c.column, c.row)) << c.x << ", " << c.y;
    EXPECT_EQ(SetCellCount(raster), 1) << c.x << ", " << c.y;
  }
  // A point on max x lies in column 30, which the image leaves out.
  raster.Clear();
  raster.AddTriangle(4, 15, 4, 15, 4, 15);
  for (u32 pixel : Pixels(raster, 0xFF000000)) ASSERT_EQ(pixel, 0u);
}

TEST(SilhouetteRaster, ARightTriangleFillsItsHalfMirroredWithATwoPixelBorder) {
  CSilhouetteRaster raster;
  raster.FillTriangle(2, 2, 29, 2, 2, 29);
  const std::vector<u32> pixels = Pixels(raster, 0xFF000000);
  // Raster row r spans columns 2..31 - r; mirrored, image row r holds columns r..29, so the
  // right angle sits at row 2, column 29.
  for (i32 row = 0; row < kSilhouetteSize; ++row)
    for (i32 column = 0; column < kSilhouetteSize; ++column) {
      const bool inside = row >= 2 && row <= 29 && column >= row && column <= 29;
      ASSERT_EQ(pixels[row * kSilhouetteSize + column], inside ? 0xFF000000u : 0u) << row << ", " << column;
    }
}

TEST(SilhouetteRaster, TrianglesFillBetweenTheirEdgesInEveryCornerOrder) {
  // A triangle with a flat bottom: apex (10, 4), base from (4, 12) to (16, 12).
  const i32 orders[][6] = {{10, 4, 4, 12, 16, 12}, {16, 12, 10, 4, 4, 12}, {4, 12, 16, 12, 10, 4}};
  std::vector<u32> first;
  for (const auto& o : orders) {
    CSilhouetteRaster raster;
    raster.FillTriangle(o[0], o[1], o[2], o[3], o[4], o[5]);
    EXPECT_EQ(raster.rows[4], 1u << 10);
    for (i32 column = 4; column <= 16; ++column) EXPECT_TRUE(raster.IsSet(column, 12)) << column;
    EXPECT_EQ(raster.rows[3] | raster.rows[13], 0u);
    // Row 8 is halfway: the span has grown three columns each way.
    for (i32 column = 7; column <= 13; ++column) EXPECT_TRUE(raster.IsSet(column, 8)) << column;
    EXPECT_FALSE(raster.IsSet(6, 8));
    EXPECT_FALSE(raster.IsSet(14, 8));
    const std::vector<u32> pixels = Pixels(raster, 1);
    if (first.empty()) first = pixels;
    EXPECT_EQ(pixels, first);  // the same cells whatever the corner order
  }
}

TEST(SilhouetteRaster, CornersOnOneRowSpanFromTheLeftOfTheFirstTwoToTheThird) {
  CSilhouetteRaster raster;
  raster.FillTriangle(20, 5, 4, 5, 10, 5);
  for (i32 column = 0; column < kSilhouetteSize; ++column)
    EXPECT_EQ(raster.IsSet(column, 5), column >= 4 && column <= 10) << column;
  EXPECT_EQ(SetCellCount(raster), 7);
}

TEST(SilhouetteRaster, EqualBoundsAndCornersOutsideStayInTheRaster) {
  CSilhouetteRaster raster;
  raster.SetBounds(3, 3, 3, 3);
  raster.AddTriangle(3, 3, 3, 3, 3, 3);
  EXPECT_TRUE(raster.IsSet(16, 16));
  EXPECT_EQ(SetCellCount(raster), 1);
  raster.SetBounds(0, 0, 1, 1);
  const float nan = __builtin_nanf("");
  raster.AddTriangle(nan, 0, 1e30f, -1e30f, 0.5f, nan);
  raster.FillTriangle(-5, 40, 50, -3, 100, 100);
  raster.FillTriangle(-1000000, -1000000, 1000000, 1000000, 0, 1000000);
  EXPECT_GT(SetCellCount(raster), 1);
  raster.Clear();
  EXPECT_EQ(SetCellCount(raster), 0);
}

}  // namespace
