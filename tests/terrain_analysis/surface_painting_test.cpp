// Corner painting on the fixture terrain set: held kinds, failure without trace, the lookup
// bound, trash re-tiling and the variant pick at its edges.
#include "terrain_analysis/surface_painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "terrain_fixture.h"

namespace {

using namespace terrain_fixture;

// Tests set corner kinds directly in the global cellMaps, call PaintSurfaceCorner for one corner
// and read the maps back. A kind is the low three bits of a corner's surface byte, and a cell's
// tile depends on its four corners, so one painted corner bears on four cells. SetUp resets maps,
// switches and random state, then installs tiles that join a kind only with itself or 3; the
// expected changes to neighbours rest on that. Where a refusal is expected, a byte copy taken
// beforehand is compared with the maps afterwards.
class SurfacePaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMaps();
    BuildTerrainSet();
    level.rect = {0, 0, 64, 64};
  }
  // The switches are global, so a kind held by one test would otherwise stay held after this
  // suite.
  void TearDown() override { surfaceLayerSwitches = CSurfaceLayerSwitches(); }
  // Keeps the upper five bits, the trash bit among them. The kind must be 0 to 7, or it would
  // spill into those bits.
  void SetKind(i32 x, i32 y, u8 kind) {
    u8& s = cellMaps.surface[CellIndex(x, y)];
    s = u8((s & 0xF8) | kind);
  }
  std::unique_ptr<CCellMaps> Snapshot() {
    auto copy = std::make_unique<CCellMaps>();
    std::memcpy(static_cast<void*>(copy.get()), &cellMaps, sizeof cellMaps);
    return copy;
  }
  bool Unchanged(const CCellMaps& before) { return std::memcmp(&before, &cellMaps, sizeof cellMaps) == 0; }
  CLevelMaps level;
};

// With two variants the pick changes between draws 16384 and 16385. The top draw, 32767, must
// still give an index below n, and n = 0 gives 0.
TEST(PickTileVariantTest, EdgesOfTheDraw) {
  struct {
    u32 draw;
    i32 n;
    i32 index;
  } cases[] = {{0, 5, 0}, {1, 5, 0}, {32767, 5, 4}, {32767, 1, 0}, {16384, 2, 0}, {16385, 2, 1}, {100, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(PickTileVariant(c.draw, c.n), c.index) << c.draw << " " << c.n;
}

TEST_F(SurfacePaintingTest, NeighboursGiveWayAndEveryCellKeepsATile) {
  for (i32 y = 18; y <= 22; ++y)
    for (i32 x = 18; x <= 22; ++x) SetKind(x, y, 1);
  ASSERT_EQ(PaintSurfaceCorner(level, 4, 0, 20, 20), 1);
  EXPECT_EQ(cellMaps.surface[CellIndex(20, 20)] & 7, 4);
  for (i32 y = 19; y <= 21; ++y)
    for (i32 x = 19; x <= 21; ++x) {
      const i32 k = cellMaps.surface[CellIndex(x, y)] & 7;
      EXPECT_TRUE(k == 4 || k == 3) << x << "," << y << " kind " << k;
    }
  // Cells 18 to 21 use corners 18 to 22, exactly the block set to kind 1 above.
  for (i32 y = 18; y < 22; ++y)
    for (i32 x = 18; x < 22; ++x) EXPECT_TRUE(HasValidTile(x, y)) << x << "," << y;
}

TEST_F(SurfacePaintingTest, HeldNeighbourRefusesAndLeavesMapsUntouched) {
  SetKind(21, 20, 1);
  // Switch 1 off holds kind 1. No tile joins 1 and 4, so the paint could succeed only by changing
  // the held neighbour.
  surfaceLayerSwitches.on[1] = 0;
  auto before = Snapshot();
  EXPECT_EQ(PaintSurfaceCorner(level, 4, 0, 20, 20), 0);
  EXPECT_TRUE(Unchanged(*before));
  // A held painted corner is refused as well.
  SetKind(30, 30, 1);
  before = Snapshot();
  // Kind 3 can join the surrounding 3s, so only the painted corner's own held kind stands in the
  // way.
  EXPECT_EQ(PaintSurfaceCorner(level, 3, 0, 30, 30), 0);
  EXPECT_TRUE(Unchanged(*before));
}

TEST_F(SurfacePaintingTest, RandomWindowsStayWithinTheLookupBound) {
  u32 seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  i32 successes = 0, failures = 0;
  for (i32 round = 0; round < 300; ++round) {
    ResetMaps();
    // Must follow ResetMaps, which sets this state to 12345.
    randomBank[kRandomEditor] = u32(round);
    for (i32 y = 10; y <= 30; ++y)
      for (i32 x = 10; x <= 30; ++x) SetKind(x, y, u8(next() % 8));
    for (auto& on : surfaceLayerSwitches.on) on = u8(next() % 4 != 0);
    // Frees the painted corner's own kind, so a refusal in this test has to come from its
    // surroundings.
    surfaceLayerSwitches.on[cellMaps.surface[CellIndex(20, 20)] & 7] = 1;
    auto before = Snapshot();
    i32 lookups = 0;
    const i32 answer = PaintSurfaceCorner(level, i32(next() % 8), 0, 20, 20, &lookups);
    EXPECT_LE(lookups, kPaintLookupLimit);
    if (answer == 0) {
      ++failures;
      EXPECT_TRUE(Unchanged(*before)) << round;
      continue;
    }
    ++successes;
    for (i32 y = 18; y < 22; ++y)
      for (i32 x = 18; x < 22; ++x) {
        const CCellMaps& b = *before;
        // Random corners often form patterns without a tile, such as 1, 2, 4, 5, so only cells
        // with a changed corner kind are checked.
        const bool same = (b.surface[CellIndex(x, y)] & 7) == (cellMaps.surface[CellIndex(x, y)] & 7) &&
                          (b.surface[CellIndex(x + 1, y)] & 7) == (cellMaps.surface[CellIndex(x + 1, y)] & 7) &&
                          (b.surface[CellIndex(x, y + 1)] & 7) == (cellMaps.surface[CellIndex(x, y + 1)] & 7) &&
                          (b.surface[CellIndex(x + 1, y + 1)] & 7) == (cellMaps.surface[CellIndex(x + 1, y + 1)] & 7);
        if (!same) {
          EXPECT_TRUE(HasValidTile(x, y)) << round << ": " << x << "," << y;
        }
      }
  }
  // Both outcomes must occur, or one branch of the loop would have checked nothing.
  EXPECT_GT(successes, 0);
  EXPECT_GT(failures, 0);
}

TEST_F(SurfacePaintingTest, RetilingSetsAndClearsTheTrashBit) {
  for (i32 y = 9; y <= 11; ++y)
    for (i32 x = 9; x <= 11; ++x) SetKind(x, y, 0);
  ASSERT_EQ(PaintSurfaceCorner(level, -1, 1, 10, 10), 1);
  EXPECT_NE(cellMaps.surface[CellIndex(10, 10)] & kSurfaceTrashBit, 0);
  const u8 k[4] = {0, 0, 0, 0};
  u16 trashTiles[4];
  // Uniform kind 0 has a single trash variant, so the exact tile is known whatever the draw.
  ASSERT_EQ(GetTerrainTileVariants(k, 1, trashTiles, 4, 0), 1);
  EXPECT_EQ(cellMaps.tileChoice[CellIndex(10, 10)], trashTiles[0]);
  ASSERT_EQ(PaintSurfaceCorner(level, 0, 0, 10, 10), 1);  // its own kind: re-tiles too
  EXPECT_EQ(cellMaps.surface[CellIndex(10, 10)] & kSurfaceTrashBit, 0);
  EXPECT_TRUE(HasValidTile(10, 10));
  // A transition cell is left alone.
  SetKind(11, 11, 3);
  const u32 tile = cellMaps.tileChoice[CellIndex(10, 10)];
  // The answer is 1 even though bit and tile stay as they were; success does not imply a change.
  EXPECT_EQ(PaintSurfaceCorner(level, -1, 1, 10, 10), 1);
  EXPECT_EQ(cellMaps.surface[CellIndex(10, 10)] & kSurfaceTrashBit, 0);
  EXPECT_EQ(cellMaps.tileChoice[CellIndex(10, 10)], tile);
}

TEST_F(SurfacePaintingTest, LevelEdgeCountsAsKindThreeAndIsNotWritten) {
  for (i32 y = 0; y <= 2; ++y)
    for (i32 x = 0; x <= 2; ++x) SetKind(x, y, 1);
  // The rectangle's end is exclusive, so x = 64 is the first column outside.
  SetKind(64, 0, 6);  // beside the level
  ASSERT_EQ(PaintSurfaceCorner(level, 4, 0, 0, 0), 1);
  EXPECT_EQ(cellMaps.surface[CellIndex(0, 0)] & 7, 4);
  EXPECT_EQ(cellMaps.surface[CellIndex(64, 0)] & 7, 6);
}

TEST_F(SurfacePaintingTest, ACornerOutsideTheLevelIsPaintedButNeverWritten) {
  SetKind(63, 10, 1);  // cannot stand beside the painted 4
  SetKind(64, 10, 6);
  const u32 outsideTile = cellMaps.tileChoice[CellIndex(63, 9)] = 77;
  ASSERT_EQ(PaintSurfaceCorner(level, 4, 0, 64, 10), 1);
  const i32 gaveWay = cellMaps.surface[CellIndex(63, 10)] & 7;
  EXPECT_TRUE(gaveWay == 4 || gaveWay == 3) << gaveWay;
  EXPECT_EQ(cellMaps.surface[CellIndex(64, 10)] & 7, 6);
  EXPECT_EQ(cellMaps.tileChoice[CellIndex(63, 9)], outsideTile);
  // Cells (62, 9) and (62, 10) share corner (63, 10) and lie wholly inside the level.
  for (i32 y : {9, 10}) EXPECT_TRUE(HasValidTile(62, y)) << y;  // the cells beside the corner that gave way
}

TEST_F(SurfacePaintingTest, AUniformCellStickingOutOfTheLevelIsRetiled) {
  SetKind(64, 20, 0);  // outside: counts as 3, like the inside corners (63, 20) and (63, 21)
  SetKind(64, 21, 5);
  const u32 draws = randomBank[kRandomEditor];
  ASSERT_EQ(PaintSurfaceCorner(level, -1, 0, 63, 20), 1);
  // A moved random state proves a new pick even if the same variant comes up again.
  EXPECT_NE(randomBank[kRandomEditor], draws);
  // HasValidTile would read the stored 0 and 5 outside the level, so the pattern is spelled out
  // here.
  const u8 k[4] = {3, 3, 3, 3};
  u16 variants[kMaxTileVariants];
  const i32 n = GetTerrainTileVariants(k, 0, variants, kMaxTileVariants, 0);
  EXPECT_NE(std::find(variants, variants + n, u16(cellMaps.tileChoice[CellIndex(63, 20)])), variants + n);
  EXPECT_EQ(cellMaps.surface[CellIndex(64, 20)] & 7, 0);
}

}  // namespace
