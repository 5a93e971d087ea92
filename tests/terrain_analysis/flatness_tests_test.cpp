// The cell flatness test and the building-site slope scan on small altitude fixtures.
#include "terrain_analysis/flatness_tests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills the whole map, so samples taken outside a test's site also have a known height.
void FillAltitude(u16 value) {
  for (u16& a : cellMaps.altitude) a = value;
}

struct CQuadCase {
  i32 corners[4];
  i32 flat;
};

TEST(IsQuadFlatTest, SpanAndFoldDecide) {
  // The first rows test the span, the highest corner minus the lowest, where 179 passes and 180
  // fails. The saddles test the fold, the difference between the sums of opposite corners: 2 * 80
  // = 160 passes and 2 * 81 = 162 fails, though both spans are small.
  const CQuadCase cases[] = {
      {{2000, 2000, 2000, 2000}, 1},
      {{2000, 2180, 2000, 2000}, 0},  // span 180
      {{2000, 2179, 2179, 2000}, 1},  // span at the limit, an even ramp
      {{2000, 2179, 2000, 2000}, 0},  // pattern 13, fold -178
      {{2000, 2100, 2000, 2000}, 1},  // pattern 13, fold -100
      {{2000, 2150, 2000, 2150}, 0},  // saddle: fold 300
      {{2000, 2080, 2000, 2080}, 1},  // saddle: fold 160
      {{2000, 2081, 2000, 2081}, 0},  // saddle: fold 162
  };
  for (const CQuadCase& c : cases) EXPECT_EQ(IsQuadFlat(c.corners), c.flat) << c.corners[1];
}

class ScanTerrainSlopeTest : public ::testing::Test {
 protected:
  void SetUp() override { FillAltitude(2000); }
  // Sets the corners of the site's cells. Three cells in a row have four corners, hence the + 1:
  // the site 40 to 42 writes samples 40 to 43 both ways.
  void Site(i32 value) {
    for (i32 y = site.y0; y <= site.y1 + 1; ++y)
      for (i32 x = site.x0; x <= site.x1 + 1; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(value);
  }
  CCellRect site{40, 40, 42, 42};
  CCellRect bounds{0, 0, 128, 128};
  // Minus one is no height the scan would find here, so it shows whether the scan wrote its
  // result.
  i32 height = -1;
  i32 spare = -1;
};

TEST_F(ScanTerrainSlopeTest, FlatGroundPassesAtItsHeight) {
  EXPECT_EQ(ScanTerrainSlope(site, bounds, height, spare), 1);
  EXPECT_EQ(height, 2000);
  EXPECT_EQ(spare, 0);
}

// The site stands 300 above the ground on all sides. A failed scan leaves the height as it was but
// still sets spare.
TEST_F(ScanTerrainSlopeTest, MeanTooHighFailsAndLeavesHeight) {
  Site(2300);
  EXPECT_EQ(ScanTerrainSlope(site, bounds, height, spare), 0);
  EXPECT_EQ(height, -1);
  EXPECT_EQ(spare, 0);
}

// North of the site the ground goes on rising, from 2100 to 2150 and then 2300, and this one side
// is enough to admit the level.
TEST_F(ScanTerrainSlopeTest, RampTowardNorthPasses) {
  Site(2100);
  for (i32 x = 0; x < 128; ++x) {
    cellMaps.altitude[CellIndex(x, site.y0 - 1)] = 2150;
    cellMaps.altitude[CellIndex(x, site.y0 - 2)] = 2300;
  }
  EXPECT_EQ(ScanTerrainSlope(site, bounds, height, spare), 1);
  EXPECT_EQ(height, 2100);
}

TEST_F(ScanTerrainSlopeTest, AlternatingSamplesNeverChain) {
  site = {40, 40, 44, 40};
  // Only the north side could admit the level; its samples fit and fail in turn.
  Site(2100);
  // The other three sides drop to 1500, 600 below the site, so none of them can admit it.
  for (i32 y = 30; y < 60; ++y)
    for (i32 x = 30; x < 60; ++x)
      if (y > site.y1 + 1 || x < site.x0 || x > site.x1 + 1) cellMaps.altitude[CellIndex(x, y)] = 1500;
  for (i32 x = site.x0; x <= site.x1; ++x) {
    // Samples fit at x = 40, 42 and 44 and fail at 41 and 43, so no two neighbours fit.
    const bool fits = (x - site.x0) % 2 == 0;
    cellMaps.altitude[CellIndex(x, site.y0 - 1)] = u16(fits ? 2150 : 1500);
    cellMaps.altitude[CellIndex(x, site.y0 - 2)] = u16(fits ? 2300 : 1500);
  }
  EXPECT_EQ(ScanTerrainSlope(site, bounds, height, spare), 0);
  // With x = 41 repaired, 40, 41 and 42 fit in a row, and this run is long enough for the scan to
  // pass.
  cellMaps.altitude[CellIndex(site.x0 + 1, site.y0 - 1)] = 2150;
  cellMaps.altitude[CellIndex(site.x0 + 1, site.y0 - 2)] = 2300;
  EXPECT_EQ(ScanTerrainSlope(site, bounds, height, spare), 1);
  EXPECT_EQ(height, 2100);
}

TEST_F(ScanTerrainSlopeTest, BorderLimits) {
  // The far side needs one cell more than the near side because the site's last corners lie at x1
  // + 1: 124 + 1 + 2 = 127, the last sample inside the bounds. The same limits hold for y.
  struct {
    CCellRect site;
    i32 answer;
  } cases[] = {
      {{2, 40, 3, 41}, 1},        // x0 - 2 = x0L
      {{1, 40, 2, 41}, 0},        // one corner closer
      {{40, 2, 41, 3}, 1},
      {{40, 1, 41, 2}, 0},
      {{123, 40, 124, 41}, 1},    // x1 + 3 = x1L - 1
      {{124, 40, 125, 41}, 0},
      {{40, 123, 41, 124}, 1},
      {{40, 124, 41, 125}, 0},
  };
  for (const auto& c : cases) {
    // Reset for each case, or the height of an earlier pass would hide a write by a failing scan.
    height = -1;
    EXPECT_EQ(ScanTerrainSlope(c.site, bounds, height, spare), c.answer) << c.site.x0 << "," << c.site.y0;
    EXPECT_EQ(height, c.answer ? 2000 : -1);
  }
}

}  // namespace
