// The free-place search: the nearest cell the unit may stand on, ties broken +x, -x, +y, -y
// and then the diagonals, within the world less its border and never off the maps.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gamedata/cell_maps.h"
#include "unit_fixture.h"
#include "units/free_unit_place.h"

namespace {

using namespace testing_support;

// A cell word that the Tank of these tests may not stand on. The value 0 is one it may.
constexpr u32 kNoGroundClass = 11;

class FreeUnitPlaceTest : public UnitTest {
 protected:
  FreeUnitPlaceTest() { LoadUnitRecords(); }
  // Replaces the whole cell word, so anything else stored in it is lost.
  static void Block(i32 x, i32 y) { cellMaps.cellWords[CellIndex(x, y)] = kNoGroundClass; }
};

TEST_F(FreeUnitPlaceTest, TheNearestStandingCellWinsInTheFixedNeighbourOrder) {
  // Each of the first six rows blocks the winners of the rows before it, which brings out the next
  // neighbour in the order. With a border of 2, a blocked (1, 1) leads to (2, 2), because (2, 1)
  // and (1, 2) still lie in the border.
  struct Case {
    const char* name;
    i32 x, y, border;
    std::vector<std::pair<i32, i32>> blocked;
    std::vector<i32> want;  // empty: none found
  } cases[] = {
      {"the start itself", 20, 20, 2, {}, {20, 20}},
      {"+x first", 20, 20, 2, {{20, 20}}, {21, 20}},
      {"then -x", 20, 20, 2, {{20, 20}, {21, 20}}, {19, 20}},
      {"then +y", 20, 20, 2, {{20, 20}, {21, 20}, {19, 20}}, {20, 21}},
      {"then -y", 20, 20, 2, {{20, 20}, {21, 20}, {19, 20}, {20, 21}}, {20, 19}},
      {"then +x +y", 20, 20, 2, {{20, 20}, {21, 20}, {19, 20}, {20, 21}, {20, 19}}, {21, 21}},
      {"a start in the border is still tested", 1, 1, 2, {}, {1, 1}},
      {"from the border inwards only", 1, 1, 2, {{1, 1}}, {2, 2}},
      {"at the map corner nothing off the map is read", 0, 0, 0, {{0, 0}}, {1, 0}},
      {"a start off the map finds nothing", -3, 5, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // Cell words outlive a case, so the blocks of the last one are cleared first.
    std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
    level.borderWidth = c.border;
    for (auto [x, y] : c.blocked) Block(x, y);
    CUnit* unit = Make("Tank", &red);
    i32 x = -99, y = -99;
    const i32 found = FindFreeUnitPlace(level, unit, 0, c.x, c.y, x, y);
    const std::vector<i32> place = found ? std::vector<i32>{x, y} : std::vector<i32>{};
    EXPECT_EQ(place, c.want) << c.name;
  }
}

TEST_F(FreeUnitPlaceTest, NoPlaceOrNoUnitWritesNothing) {
  // The map is 64 cells wide, so a border of 4 leaves 4 to 59. Cell (59, 59), opened below, is
  // therefore the last corner the search may reach from (30, 30).
  level.borderWidth = 4;
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) Block(x, y);
  CUnit* unit = Make("Tank", &red);
  i32 x = -7, y = -7;
  EXPECT_EQ(FindFreeUnitPlace(level, unit, 0, 30, 30, x, y), 0);
  EXPECT_EQ(FindFreeUnitPlace(level, nullptr, 0, 30, 30, x, y), 0);
  // Both failed calls must have left the caller's coordinates as they were.
  EXPECT_EQ(std::vector<i32>({x, y}), std::vector<i32>({-7, -7}));
  cellMaps.cellWords[CellIndex(59, 59)] = 0;
  EXPECT_EQ(FindFreeUnitPlace(level, unit, 0, 30, 30, x, y), 1) << "the whole world is searched";
  EXPECT_EQ(std::vector<i32>({x, y}), std::vector<i32>({59, 59}));
}

}  // namespace
