// Ground and water heights over the corner maps, and cell standing heights.
#include "gamedata/terrain_queries.h"

#include <gtest/gtest.h>

#include "support/scoped_service.h"

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"

namespace {

// Checks the heights worked out from the global corner maps against numbers that can be done by
// hand. A test writes four corner values around a cell, sometimes a cell kind too, and then asks
// for the height at a point or for the standing height of the cell. The maps are shared by the
// tests and are not reset between them, so the tests work on different cells.
void SetCorners(u16* map, i32 x, i32 y, u16 a, u16 b, u16 c, u16 d) {
  map[CellIndex(x, y)] = a;
  map[CellIndex(x + 1, y)] = b;
  map[CellIndex(x, y + 1)] = c;
  map[CellIndex(x + 1, y + 1)] = d;
}

}  // namespace

TEST(TerrainQueries, GroundHeightInterpolatesAndKeepsTheLayer) {
  SetCorners(cellMaps.altitude, 10, 20, 1000, 2000, 3000, 5000);
  struct Case {
    u16 fx, fy;
    u16 height;
  } cases[] = {{0, 0, 1000}, {128, 0, 1500}, {0, 128, 2000}, {128, 128, 2750}, {255, 255, 4980}};
  // At fractions 128, 128 the result is the mean of the corners, 11000 / 4 = 2750; at 255, 255 it
  // is 4980.48, cut to 4980.
  for (const Case& c : cases) {
    CMapPos pos{u16(10 << 8 | c.fx), u16(20 << 8 | c.fy), 0x0123};
    EXPECT_EQ(ComputeGroundHeight(pos), c.height) << c.fx << "," << c.fy;
    EXPECT_EQ(pos.z, c.height);
  }
}

TEST(TerrainQueries, UpperLayerStandsAtTheEmptyGround) {
  SetCorners(cellMaps.altitude, 3, 3, 100, 200, 300, 400);
  CMapPos pos{u16(3 << 8 | 77), u16(3 << 8 | 200), 0x2000 | 55};
  EXPECT_EQ(ComputeGroundHeight(pos), kEmptyGroundHeight);
  EXPECT_EQ(pos.z, 0x2000 | kEmptyGroundHeight);
}

TEST(TerrainQueries, WaterHeightUsesLowBitsAndClearsTheLayer) {
  // The corners differ only in their top three bits, so an equal 1000 shows that those bits stay
  // out of the sum.
  SetCorners(cellMaps.heightLayer, 40, 40, 0xE000 | 1000, 0x2000 | 1000, 1000, 0x4000 | 1000);
  CMapPos pos{u16(40 << 8 | 9), u16(40 << 8 | 99), 0x2000};
  EXPECT_EQ(ComputeWaterHeight(pos), 1000);
  EXPECT_EQ(pos.z, 1000);
}

TEST(TerrainQueries, LastRowAndColumnStayOnTheMap) {
  cellMaps.altitude[CellIndex(255, 255)] = 777;
  // At fraction 255 the cell's own corner weighs just 1/65536, so 777 comes out only if the
  // neighbours past the edge read this same cell.
  CMapPos pos{0xFFFF, 0xFFFF, 0};
  EXPECT_EQ(ComputeGroundHeight(pos), 777);
}

TEST(TerrainQueries, StandingHeightByKind) {
  SetCorners(cellMaps.altitude, 60, 60, 3000, 3000, 3000, 3000);
  SetCorners(cellMaps.heightLayer, 60, 60, 2500, 2500, 2500, 2500);
  for (u32 kind = 0; kind < 16; ++kind) {
    cellMaps.cellWords[CellIndex(60, 60)] = kind;
    EXPECT_EQ(GetCellStandingHeight(60, 60), IsWaterCellKind(kind) ? 2500 : 3000) << kind;
  }
  // Kind 6: the ground, unless the water surface lies more than 32 above it.
  cellMaps.cellWords[CellIndex(60, 60)] = 6;
  EXPECT_EQ(GetCellStandingHeight(60, 60), 3000);
  SetCorners(cellMaps.heightLayer, 60, 60, 3100, 3100, 3100, 3100);
  // The surface is 100 above the ground, so the result is 3100 - 32 = 3068.
  EXPECT_EQ(GetCellStandingHeight(60, 60), 3068);
  EXPECT_EQ(GetCellStandingHeight(-1, 3), kEmptyGroundHeight);
}

TEST(TerrainQueries, ABridgeDeckAboveTheGroundIsStoodOn) {
  SetCorners(cellMaps.altitude, 70, 70, 1000, 1000, 1000, 1000);
  SetCorners(cellMaps.altitude, 71, 70, 1000, 1000, 1000, 1000);
  struct CBridgeAt70 : IBridgeDecks {
    i32 DeckHeight(i32 x, i32) override { return x == 70 ? 1400 : -1; }
  } bridge;
  testing_support::ScopedService<IBridgeDecks> served(bridgeDecks, bridge);
  struct Case {
    u32 kind;
    i32 x;
    u16 height;
  } cases[] = {{kCellKindBridge, 70, 1400}, {0, 70, 1000}, {kCellKindBridge, 71, 1000}};
  for (const Case& c : cases) {
    cellMaps.cellWords[CellIndex(c.x, 70)] = c.kind;
    EXPECT_EQ(GetCellStandingHeight(c.x, 70), c.height) << c.kind << " " << c.x;
    // The cell words outlive the test, so the bridge kind is taken back.
    cellMaps.cellWords[CellIndex(c.x, 70)] = 0;
  }
}
