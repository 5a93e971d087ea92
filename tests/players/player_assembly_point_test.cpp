// The assembly point: the first free cell of the smallest ring around the player's start,
// top row first, never a cell off the maps; order 294 moves it only to an acceptable cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "area_fixture.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/record_values.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

class PlayerAssemblyPointTest : public AreaTest {
 protected:
  PlayerAssemblyPointTest() {
    ParRecord race = DataRecord("Race", 39);
    // The value 0 gives the race a marker; a later test writes 0xFFFFFFFF here to take it away.
    race.fields[kValueRaceAssemblyMarker] = Num(0);
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {MeshRecord("Marker", kClassProductionPoint, {"Small"})}});
    file.groups.push_back(ParGroup{0, 10, {race}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    slot.Init(u16(1u << 2), 2, 0, kPlayerHuman, 0, u"");
    player.Init(&slot);
    player.SetWorld(&level, 0);
    Start(50, 50);
  }
  // Runs before the members and the base are destroyed, so the player lets go of its links while
  // slot and level still exist.
  ~PlayerAssemblyPointTest() override { player.ReleaseLinks(); }
  void Start(i32 x, i32 y) {
    // Entry 2 matches the number 2 that the slot was initialized with.
    CLevelPlayerEntry& entry = level.info.players[2];
    entry.startX = u8(x), entry.startY = u8(y);
    entry.flags |= kEntryStartSet;
  }
  static void Occupy(i32 x, i32 y, i32 layer = 0, u32 marker = 1) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = WithCellObjectMarker(word, layer, marker);
  }
  // An empty vector stands for having no point, so one comparison covers both outcomes.
  std::vector<i32> Assembly() const {
    i32 x = 0, y = 0, layer = 0;
    if (!player.GetAssemblyPoint(x, y, layer)) return {};
    return {x, y, layer};
  }

  CGlobalPlayer slot;
  CPlayer player;
};

// Ring 1 around (50, 50) is tried as row 49 from x 49 to 51, then row 51, then the left column at
// (49, 50). At (0, 0) the row above lies off the map and the row below starts at x -1, so (0, 1)
// is the first cell that counts.
TEST_F(PlayerAssemblyPointTest, TheDefaultLandsOnTheFirstFreeCellOfTheSmallestRing) {
  struct Case {
    const char* name;
    i32 startX, startY;
    std::vector<std::pair<i32, i32>> occupied;
    std::vector<i32> want;
    bool waterAtStart = false;
  } cases[] = {
      {"the start itself", 50, 50, {}, {50, 50, 0}},
      {"start taken: top row, left first", 50, 50, {{50, 50}}, {49, 49, 0}},
      {"top row taken: the bottom row", 50, 50, {{50, 50}, {49, 49}, {50, 49}, {51, 49}}, {49, 51, 0}},
      {"rows taken: the left column", 50, 50,
       {{50, 50}, {49, 49}, {50, 49}, {51, 49}, {49, 51}, {50, 51}, {51, 51}}, {49, 50, 0}},
      {"at the map corner nothing off the map is read", 0, 0, {{0, 0}}, {0, 1, 0}},
      {"a water cell is no ground", 50, 50, {}, {49, 49, 0}, true},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
    for (auto [x, y] : c.occupied) Occupy(x, y);
    if (c.waterAtStart) cellMaps.cellWords[CellIndex(c.startX, c.startY)] = WithCellKind(0, 9);
    Start(c.startX, c.startY);
    // Overwrites the point of the case before, so a search that sets nothing cannot pass on an old
    // result.
    player.assemblyPoint = CMapPos{0, 0, 0xFFFF};
    player.PlaceDefaultAssemblyPoint();
    EXPECT_EQ(Assembly(), c.want) << c.name;
  }
}

TEST_F(PlayerAssemblyPointTest, AFullSearchOrAMissingMarkerLeavesNoPoint) {
  std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
  // The filled square reaches 20 cells from the start (50, 50), one ring more than ring 19, which
  // spans 31 to 69.
  for (i32 y = 30; y <= 70; ++y)
    for (i32 x = 30; x <= 70; ++x) Occupy(x, y);
  player.PlaceDefaultAssemblyPoint();
  EXPECT_EQ(Assembly(), std::vector<i32>{}) << "ring 19 is the last";

  // With the ground free again, the missing marker is the one thing left that can prevent a point,
  // both for the default and for an order to the free cell (10, 10).
  std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
  GetMutableRecordEntry(GetRecordIdByName("Race"))->SetValue(kValueRaceAssemblyMarker, 0xFFFFFFFF);
  player.PlaceDefaultAssemblyPoint();
  COrder order(kOrderSetAssemblyPoint);
  order.firstPoint[0] = 10, order.firstPoint[1] = 10;
  player.ExecuteOrder(&order);
  EXPECT_EQ(Assembly(), std::vector<i32>{});
}

TEST_F(PlayerAssemblyPointTest, Order294MovesItOnlyToAnAcceptableCell) {
  std::fill(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords), 0u);
  cellMaps.cellWords[CellIndex(20, 20)] = WithCellKind(0, 9);
  // Markers 4 and 3 lie on either side of the limit: the order refuses the first cell and accepts
  // the second.
  Occupy(21, 20, 0, 4);
  Occupy(22, 20, 0, 3);
  cellMaps.cellWords[CellIndex(23, 20)] = kCellLayer1Floor;
  player.PlaceDefaultAssemblyPoint();
  // The cases build on each other. A refused order leaves the point where the last accepted one
  // put it, so (22, 20) stays through three refusals until the floor of layer 1 at (23, 20) is
  // accepted.
  struct Case {
    u8 x, y, layer;
    std::vector<i32> want;
  } cases[] = {
      {20, 20, 0, {50, 50, 0}},  // water
      {21, 20, 0, {50, 50, 0}},  // occupation 4
      {22, 20, 0, {22, 20, 0}},
      {23, 20, 2, {22, 20, 0}},  // the cell word has no layer 2
      {23, 20, 9, {22, 20, 0}},
      {24, 20, 1, {22, 20, 0}},  // no layer-1 floor there
      {23, 20, 1, {23, 20, 1}},
      {255, 255, 0, {255, 255, 0}},
  };
  for (const Case& c : cases) {
    COrder order(kOrderSetAssemblyPoint);
    order.firstPoint[0] = c.x, order.firstPoint[1] = c.y, order.firstPoint[2] = c.layer;
    // The result is 1 for refused cells too, so the point alone tells whether the order took
    // effect.
    EXPECT_EQ(player.ExecuteOrder(&order), 1);
    EXPECT_EQ(Assembly(), c.want) << int(c.x) << "," << int(c.y) << "," << int(c.layer);
  }
}

}  // namespace
