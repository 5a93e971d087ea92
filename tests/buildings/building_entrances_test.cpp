// Entrance cells kept per record and quarter turn, the free cell near a depot's dock point and
// the rounding of the dock direction.
#include <gtest/gtest.h>

#include <cstring>

#include "building_fixture.h"

namespace {

using namespace testing_support;

class BuildingEntranceTest : public BuildingTest {
 protected:
  BuildingEntranceTest() {
    // The entrance cache is static, so cells computed by another test could answer for the same
    // record ids; it is emptied before and after each test.
    CBuildingEntranceCache::Clear();
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    level.rect = {0, 0, kMapSize, kMapSize};
    mesh.points[kFirstEntranceMeshPoint + 1] = {0, 0, 0};
    LoadBuildings({BuildingRecord("Hall", 0, "Hall"), BuildingRecord("Depot", kBuildingSupplyDepot, "Hall")});
  }
  ~BuildingEntranceTest() override { CBuildingEntranceCache::Clear(); }
  TBuildingMeshes meshes{objectServices};
  TBuildingMesh& mesh = meshes.Add("Hall");
  // Declared after the meshes it serves, so it is set up once they exist and taken down before
  // they are released.
  ScopedService<IMeshSource> meshService{meshSource, meshes};
};

TEST_F(BuildingEntranceTest, TheCacheStartsWithItsBucketsAndComputesEachQuarterOnce) {
  EXPECT_EQ(CBuildingEntranceCache::GetBucketCount(), kEntranceCacheBuckets);
  CBuilding* hall = Make("Hall", &red);
  i16 cells[kEntranceOffsets][2] = {};
  hall->GetEntranceCells(hall->recordId, 0, cells);
  EXPECT_EQ(cells[0][0], kUndefinedEntrance) << "no slot 34";
  EXPECT_EQ(cells[0][1], kUndefinedEntrance);
  // Entries are indexed by quarter times four plus entrance: cells[1] is entrance 1 at quarter 0,
  // and cells[9] the same entrance at quarter 2.
  EXPECT_EQ(cells[1][0], 0) << "equal distances step along y";
  EXPECT_EQ(cells[1][1], 1);
  EXPECT_EQ(cells[8][0], kEntranceNotComputed) << "quarter 2 waits until asked";
  // Moving the point between the calls shows what is cached: quarter 2 uses the new place, while
  // quarter 0 keeps its old cell.
  mesh.points[kFirstEntranceMeshPoint + 1] = {-100, 0, 0};
  hall->GetEntranceCells(hall->recordId, 128, cells);
  EXPECT_EQ(cells[9][0], -1) << "nearer the -x edge";
  EXPECT_EQ(cells[9][1], 0);
  EXPECT_EQ(cells[1][1], 1) << "quarter 0 is kept";
  i16 cached[kEntranceOffsets][2] = {};
  ASSERT_EQ(CBuildingEntranceCache::Find(hall->recordId, cached), 1);
  EXPECT_EQ(std::memcmp(cached, cells, sizeof cells), 0);
  for (i32 q : {0, 2}) EXPECT_EQ(cached[q * 4][0], kUndefinedEntrance) << q;
}

TEST_F(BuildingEntranceTest, TheDockDirectionRoundsToEighthsAtFifteen) {
  // Each step of 32 begins 17 below its value, so 15 gives 32 and 47 gives 64, while 250 rounds up
  // to 256 and wraps to 0.
  const std::pair<u8, u8> cases[] = {{14, 0}, {15, 32}, {0, 0}, {46, 32}, {47, 64}, {250, 0}};
  for (auto [sum, rounded] : cases) EXPECT_EQ(RoundToEighth(sum), rounded) << i32(sum);
}

TEST_F(BuildingEntranceTest, TheFreeCellSearchWalksRingsAndFallsBackToTheStart) {
  const CCellRect world{0, 0, kMapSize, kMapSize};
  CMapPos out;
  FindFreeCellNear(50, 50, 0, 0, 2, 0, world, &out);
  EXPECT_EQ(out, (CMapPos{50, 48, 0})) << "the start cell two out towards -y";
  cellMaps.cellWords[CellIndex(50, 48)] = 4u << 12;
  FindFreeCellNear(50, 50, 0, 0, 2, 0, world, &out);
  EXPECT_EQ(out, (CMapPos{49, 47, 0})) << "the top row of ring 1 from the left";
  // Blocks 8 cells above and below the start (50, 48) and 10 to each side, which covers every ring
  // searched; a wider search would need a larger block.
  for (i32 y = 40; y <= 56; ++y)
    for (i32 x = 40; x <= 60; ++x) cellMaps.cellWords[CellIndex(x, y)] = 4u << 12;
  FindFreeCellNear(50, 50, 0, 0, 2, 0, world, &out);
  EXPECT_EQ(out, (CMapPos{50, 48, 0})) << "every ring blocked";
  // Five cells towards -y from row 1 would be row -4, so the start is held at row 0.
  FindFreeCellNear(1, 1, 0, 0, 5, 0, world, &out);
  EXPECT_EQ(out.y, 0) << "the start is kept inside the level";
}

TEST_F(BuildingEntranceTest, ADepotSendsItsUnitsTwoCellsOutFromItsDock) {
  mesh.points[kDockMeshPoint] = {0, 256, 0};
  // The angle 120 rounds to 128, which faces +y. The dock point lies 256, one cell, along y from
  // (30, 30), and two cells further is (30, 33). Both values must be set before Placed, which
  // works out the order point.
  mesh.dockAngle = 120;
  CBuilding* depot = Placed("Depot", &red, 30, 30);
  EXPECT_EQ(depot->orderPoint, (CMapPos{30, 33, 0})) << "dock (30, 31), facing +y";
}

}  // namespace
