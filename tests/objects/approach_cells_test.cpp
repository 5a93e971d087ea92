// Approach cells: edge neighbours only, terrain by mode, free cells before fallbacks, the
// nearest on distance with ties to the first, and the cells that are skipped.
#include "objects/approach_cells.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "wall_fixture.h"

namespace {

constexpr u32 kTwoByTwo = 0xCC00u | 1u << 30 | 1u << 28;

class ApproachCellsTest : public ::testing::Test {
 protected:
  ApproachCellsTest() { Clear(); }
  ~ApproachCellsTest() override { Clear(); }
  static void Clear() {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  }
  static void SetKind(i32 x, i32 y, u32 kind) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = (word & ~0xFu) | kind;
  }
  static CMapPos Centre(i32 x, i32 y) { return CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0}; }
  static CFootprintStand Big() { return CFootprintStand{kTwoByTwo, false, 10, 10, 0}; }
  static CFootprintStand Small() { return CFootprintStand{0x8000, true, 10, 10, 0}; }
  // The chosen cell, or (-1, -1) when none.
  static std::pair<i32, i32> Find(const CFootprintStand& stand, const CApproachQuery& query) {
    CMapPos out{0xFFFF, 0xFFFF, 0xFFFF};
    if (!FindApproachCellAt(stand, query, &out)) return {-1, -1};
    EXPECT_EQ(out.z, stand.level);
    return {out.x, out.y};
  }
};

TEST_F(ApproachCellsTest, TheNearestEdgeNeighbourOfTheReferenceWins) {
  struct Case {
    bool big;
    i32 refX, refY;
    i32 x, y;
  } cases[] = {
      {false, 10, 2, 10, 9}, {false, 18, 10, 11, 10}, {false, 10, 18, 10, 11},
      {false, 2, 10, 9, 10}, {false, 2, 2, 10, 9},  // a tie keeps the first (-y first)
      {true, 0, 0, 9, 8},    {true, 20, 9, 11, 9},    {true, 10, 20, 10, 11},
      {true, 3, 10, 8, 10},  {true, 20, 20, 11, 10},  // corner cells are never candidates
  };
  for (const Case& c : cases) {
    CApproachQuery query;
    query.reference = Centre(c.refX, c.refY);
    EXPECT_EQ(Find(c.big ? Big() : Small(), query), std::make_pair(c.x, c.y))
        << c.big << " " << c.refX << "," << c.refY;
  }
}

TEST_F(ApproachCellsTest, OnlyTheFourEdgeNeighboursOfAOneCellObject) {
  for (auto [x, y] : {std::pair{10, 9}, {11, 10}, {10, 11}, {9, 10}})
    SetOccupancyKind(x, y, 0, kOccupancyBuilding);
  CApproachQuery query;
  query.reference = Centre(30, 30);
  EXPECT_EQ(Find(Small(), query), std::make_pair(-1, -1));
  query.reference = Centre(10, 11);  // the reference's own cell counts as free
  EXPECT_EQ(Find(Small(), query), std::make_pair(10, 11));
}

TEST_F(ApproachCellsTest, TerrainByMovementMode) {
  SetKind(11, 10, 8);  // water on the east side
  struct Case {
    i32 mode;
    std::pair<i32, i32> chosen;
  } cases[] = {{0, {10, 11}}, {1, {11, 10}}, {2, {11, 10}}, {3, {-1, -1}}};
  for (const Case& c : cases) {
    CApproachQuery query;
    query.reference = Centre(15, 12);  // (11, 10) nearer than (10, 11)
    query.mode = c.mode;
    EXPECT_EQ(Find(Small(), query), c.chosen) << c.mode;
  }
  for (auto [x, y] : {std::pair{10, 9}, {10, 11}, {9, 10}}) SetKind(x, y, 11);
  CApproachQuery query;
  query.reference = Centre(15, 12);
  EXPECT_EQ(Find(Small(), query), std::make_pair(-1, -1));  // land mode, only water or worse
}

TEST_F(ApproachCellsTest, AFreeCellBeatsANearerFallback) {
  struct Case {
    u32 occupancy;  // on the three cells nearest the reference
    i32 checkUnits;
    bool unitsThere;
    std::pair<i32, i32> chosen;
  } cases[] = {
      {kOccupancyFree, 1, true, {9, 10}},   // units block, the far free cell wins
      {kOccupancyFree, 0, true, {10, 11}},  // units not tested: nearest
      {1, 1, false, {9, 10}},               // kind 1 is not free
      {kOccupancyBuilding, 0, false, {9, 10}},
  };
  for (const Case& c : cases) {
    Clear();
    for (auto [x, y] : {std::pair{10, 9}, {11, 10}, {10, 11}}) {
      SetOccupancyKind(x, y, 0, c.occupancy);
      if (c.unitsThere) cellMaps.squadPresence[0][CellIndex(x, y)] = 1;
    }
    CApproachQuery query;
    query.reference = Centre(12, 14);
    query.checkUnits = c.checkUnits;
    EXPECT_EQ(Find(Small(), query), c.chosen) << c.occupancy << " " << c.checkUnits;
  }
}

TEST_F(ApproachCellsTest, FallbacksWhenNoCellIsFree) {
  struct Case {
    u32 occupancy;
    i32 checkUnits;
    bool unitsThere;
    std::pair<i32, i32> chosen;
  } cases[] = {
      {kOccupancyFree, 1, true, {10, 11}},  // occupied only by units: the nearest
      {2, 0, false, {10, 11}},              // kind 2 serves when units are not tested
      {2, 1, false, {-1, -1}},
      {kOccupancyTrain, 0, false, {-1, -1}},
  };
  for (const Case& c : cases) {
    Clear();
    for (auto [x, y] : {std::pair{10, 9}, {11, 10}, {10, 11}, {9, 10}}) {
      SetOccupancyKind(x, y, 0, c.occupancy);
      if (c.unitsThere) cellMaps.squadPresence[0][CellIndex(x, y)] = 1;
    }
    CApproachQuery query;
    query.reference = Centre(10, 14);
    query.checkUnits = c.checkUnits;
    EXPECT_EQ(Find(Small(), query), c.chosen) << c.occupancy << " " << c.checkUnits;
  }
}

TEST_F(ApproachCellsTest, ExcludedCellsAndASecondObjectAreSkipped) {
  CApproachQuery query;
  query.reference = Centre(10, 20);
  query.excluded[0][0] = 10;
  query.excluded[0][1] = 11;
  EXPECT_EQ(Find(Big(), query), std::make_pair(9, 11));
  query.excluded[1][0] = 9;
  query.excluded[1][1] = 11;
  CFootprintStand other{kTwoByTwo, false, 12, 11, 0};  // covers (11..12, 10..11)
  query.other = &other;
  EXPECT_EQ(Find(Big(), query), std::make_pair(8, 10));
  other.level = 1;  // another level covers nothing here
  EXPECT_EQ(Find(Big(), query), std::make_pair(11, 10));
}

TEST_F(ApproachCellsTest, AdjacentCellsIncludeTheCorners) {
  struct Case {
    bool big;
    i32 refX, refY;
    std::pair<i32, i32> chosen;
  } cases[] = {
      {false, 2, 2, {9, 9}}, {false, 20, 20, {11, 11}}, {false, 10, 2, {10, 9}},
      {true, 0, 0, {8, 8}},  {true, 20, 20, {11, 11}},  {true, 20, 0, {11, 8}},
  };
  for (const Case& c : cases) {
    CApproachQuery query;
    query.reference = Centre(c.refX, c.refY);
    CMapPos out;
    ASSERT_EQ(FindAdjacentCellAt(c.big ? Big() : Small(), query, &out, 0, 0), 1);
    EXPECT_EQ(std::make_pair(i32(out.x), i32(out.y)), c.chosen) << c.big << " " << c.refX;
  }
}

TEST_F(ApproachCellsTest, AdjacentReferenceCellAndUnitsOnlyWhenAsked) {
  SetOccupancyKind(9, 9, 0, kOccupancyBuilding);
  cellMaps.squadPresence[0][CellIndex(10, 9)] = 1;
  struct Case {
    i32 checkUnits, ignoreUnits, referenceFree;
    std::pair<i32, i32> chosen;
  } cases[] = {
      {1, 0, 0, {9, 10}},  // the building corner and the unit's cell are passed over
      {1, 1, 0, {10, 9}},  // units ignored
      {0, 0, 1, {9, 9}},   // the reference's own cell counts as free
      {1, 0, 1, {9, 9}},
  };
  for (const Case& c : cases) {
    CApproachQuery query;
    query.reference = Centre(9, 9);
    query.checkUnits = c.checkUnits;
    CMapPos out;
    ASSERT_EQ(FindAdjacentCellAt(Small(), query, &out, c.ignoreUnits, c.referenceFree), 1);
    EXPECT_EQ(std::make_pair(i32(out.x), i32(out.y)), c.chosen)
        << c.checkUnits << c.ignoreUnits << c.referenceFree;
  }
}

TEST_F(ApproachCellsTest, AdjacentCellsOnABridgeNeedAnOpenEdge) {
  SetKind(10, 10, kCellKindBridge);
  CApproachQuery query;
  query.reference = Centre(10, 2);
  CMapPos out;
  EXPECT_EQ(FindAdjacentCellAt(Small(), query, &out, 0, 0), 0);
  cellMaps.cellWords[CellIndex(10, 10)] |= 1u << 4;  // the edge towards -y
  ASSERT_EQ(FindAdjacentCellAt(Small(), query, &out, 0, 0), 1);
  EXPECT_EQ(std::make_pair(i32(out.x), i32(out.y)), std::make_pair(10, 9));
  EXPECT_EQ(FindApproachCellAt(Small(), query, &out), 1);  // approach ignores the edges
}

TEST_F(ApproachCellsTest, AdjacentCellsBehindAWallAreSkipped) {
  testing_support::CWalls walls;
  walls.Add(10, 9, 0, 2);  // the south side of (10, 9) faces the object
  cellMaps.cellFlags[CellIndex(10, 9)] |= kCellFlagSideBlocking;
  CApproachQuery query;
  query.reference = Centre(10, 2);
  CMapPos out;
  ASSERT_EQ(FindAdjacentCellAt(Small(), query, &out, 0, 0), 1);
  EXPECT_EQ(std::make_pair(i32(out.x), i32(out.y)), std::make_pair(11, 9));
  cellMaps.cellFlags[CellIndex(10, 9)] = 0;
}

}  // namespace

namespace {

class FlatApproachTest : public ApproachCellsTest {
 protected:
  FlatApproachTest() { std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude); }
  ~FlatApproachTest() override { std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude); }
  static void Raise(i32 x, i32 y, u16 height) { cellMaps.altitude[CellIndex(x, y)] = height; }
  static std::pair<i32, i32> FindFlat(i32 groundHeight) {
    CFootprintStand stand = Small();
    CApproachQuery query;
    query.reference = Centre(10, 2);  // the north neighbour is nearest
    CMapPos out{0xFFFF, 0xFFFF, 0xFFFF};
    if (!FindFlatApproachCellAt(stand, query, groundHeight, &out)) return {-1, -1};
    return {out.x, out.y};
  }
};

TEST_F(FlatApproachTest, TheFlattestCandidateWinsBeforeTheNearest) {
  EXPECT_EQ(FindFlat(0), std::make_pair(10, 9));
  Raise(10, 9, 31);  // below 32 counts as flat
  EXPECT_EQ(FindFlat(0), std::make_pair(10, 9));
  Raise(10, 9, 100);
  EXPECT_EQ(FindFlat(0), std::make_pair(11, 10));  // flat, as near as west and tried first
  // The north candidate's far corners are high; its near ones are the levelled footprint's.
  Raise(11, 9, 100);
  for (i32 x = 9; x <= 12; ++x) Raise(x, 10, 500);
  EXPECT_EQ(FindFlat(100), std::make_pair(10, 9));
}

TEST_F(FlatApproachTest, ShallowsComeLast) {
  SetKind(10, 9, 6);
  EXPECT_EQ(FindFlat(0), std::make_pair(11, 10));
  for (auto [x, y] : {std::pair{11, 10}, {10, 11}, {9, 10}}) SetKind(x, y, 6);
  EXPECT_EQ(FindFlat(0), std::make_pair(10, 9));  // all alike: the nearest
}

}  // namespace
