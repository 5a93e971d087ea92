// Showing and hiding areas: the two outer block rows and columns of a world stay hidden, the
// block radius rounds up, bad layers and radii change nothing, and the mini-map redraws only
// blocks that were hidden before from the player it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "area_fixture.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "players/area_operations.h"
#include "players/hidden_blocks.h"
#include "players/player_interface.h"
#include "support/scoped_service.h"

namespace {

struct RedrawnBlocks : IPlayerInterfaces {
  // Cells become blocks by dividing by 4, and the set merges repeated cells of a block, so its
  // size counts blocks and not calls.
  void RedrawMapCell(u32, i32 x, i32 y, i32) override { blocks.insert({x >> 2, y >> 2}); }
  u16 MiniMapViewerMask() override { return viewer; }
  std::set<std::pair<i32, i32>> blocks;
  u16 viewer = 0;
};

class AreaVisibilityTest : public ::testing::Test {
 protected:
  // The world is 16 x 16 blocks. Filling with 0xFF sets the hidden bit of each player on each
  // layer, so a cleared bit can only come from the call under test.
  AreaVisibilityTest() {
    level.SetRectangle(0, 0, 64, 64);
    std::memset(hiddenBlockMap, 0xFF, sizeof hiddenBlockMap);
  }
  // The map is global and outlives the fixture, so it is zeroed for the tests that follow.
  ~AreaVisibilityTest() override { std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap); }
  static bool Hidden(i32 bx, i32 by, u16 bit, i32 layer = 0) {
    return (hiddenBlockMap[layer][by][bx] & bit) != 0;
  }

  CLevel level;
  RedrawnBlocks redrawn;
  // Declared after redrawn, so it is destroyed first and the service never refers to a dead
  // object.
  testing_support::ScopedService<IPlayerInterfaces> interfaces{playerInterfaces, redrawn};
};

// Cell (12, 12) is block (3, 3). Block (1, 1) is 2 + 1 = 3 blocks away and so within the radius;
// it stays hidden only because it belongs to the outer two rows and columns.
TEST_F(AreaVisibilityTest, ShowingNearTheEdgeKeepsTheOuterTwoBlocksHidden) {
  ShowAreaToPlayers(&level, 0x4, 12, 12, 0, 12, 0);
  EXPECT_TRUE(Hidden(0, 2, 0x4));
  EXPECT_TRUE(Hidden(1, 1, 0x4));
  EXPECT_FALSE(Hidden(2, 2, 0x4));
  EXPECT_FALSE(Hidden(6, 3, 0x4)) << "radius 12 is 3 blocks";
  EXPECT_TRUE(Hidden(7, 3, 0x4));
  EXPECT_TRUE(Hidden(2, 2, 0x8)) << "other players keep their bits";
  EXPECT_TRUE(Hidden(2, 2, 0x4, 1)) << "the other layer stays";

  // The centre is now block (8, 8). Block (6, 7) is 2 away, as half of 1 rounds down to 0.
  ShowAreaToPlayers(&level, 0x4, 32, 32, 0, 5, 0);
  EXPECT_FALSE(Hidden(6, 7, 0x4)) << "5 cells round up to 2 blocks";
  EXPECT_TRUE(Hidden(6, 6, 0x4)) << "octagonal distance 2 + 1";
}

TEST_F(AreaVisibilityTest, HidingReachesTheEdgeAndBadArgumentsChangeNothing) {
  std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
  // Cell (1, 1) with radius 4 reaches one block around block (0, 0). Unlike showing, hiding also
  // changes the outer blocks.
  HideAreaFromPlayers(&level, 0x2, 1, 1, 1, 4);
  EXPECT_TRUE(Hidden(0, 0, 0x2, 1));
  EXPECT_TRUE(Hidden(1, 1, 0x2, 1));
  EXPECT_FALSE(Hidden(2, 0, 0x2, 1));
  EXPECT_FALSE(Hidden(0, 0, 0x2, 0));

  // The map starts clear, so a single bit written by any of the four bad calls fails the scan
  // below: layers 3 and -1, a negative radius and a null level.
  std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
  HideAreaFromPlayers(&level, 0x2, 30, 30, 3, 4);
  HideAreaFromPlayers(&level, 0x2, 30, 30, -1, 4);
  HideAreaFromPlayers(&level, 0x2, 30, 30, 0, -8);
  HideAreaFromPlayers(nullptr, 0x2, 30, 30, 0, 4);
  for (const auto& layer : hiddenBlockMap)
    for (const auto& row : layer)
      for (u16 mask : row) ASSERT_EQ(mask, 0);
}

TEST_F(AreaVisibilityTest, TheViewersMapRedrawsOnlyBlocksHiddenBefore) {
  ShowAreaToPlayers(&level, 0x4, 32, 32, 0, 4, 0);
  EXPECT_TRUE(redrawn.blocks.empty()) << "the map shows nobody of the mask";
  redrawn.viewer = 0x4;
  ShowAreaToPlayers(&level, 0x4, 32, 32, 0, 8, 0);
  // The 2-block octagon is a 5 x 5 square less its four corners, 21 blocks. The first call already
  // showed the inner 3 x 3, which leaves 12 to redraw.
  EXPECT_EQ(redrawn.blocks.size(), 21u - 9u) << "the 2-block octagon less the 1-block one";
  EXPECT_EQ(redrawn.blocks.count({8, 8}), 0u);
  redrawn.blocks.clear();
  HideAreaFromPlayers(&level, 0x4, 32, 32, 0, 4);
  EXPECT_EQ(redrawn.blocks.size(), 9u) << "the whole rectangle of the span";
}

}  // namespace

namespace {

using namespace testing_support;

// A piece that remembers which players located it.
class TLocatable : public TPiece {
 public:
  bool IsLocatedBy(u16 mask) override { return (located & mask) != 0; }
  // Counts calls even when the bits were already set, so a test can tell a skipped piece from one
  // located again.
  void LocateBy(u16 mask) override {
    located = u16(located | mask);
    ++locates;
  }
  u16 located = 0;
  i32 locates = 0;
};

class AreaLocatingTest : public AreaTest {
 protected:
  AreaLocatingTest() { std::memset(hiddenBlockMap, 0xFF, sizeof hiddenBlockMap); }
  // Also clears the block player masks that the tests write. The base destructor releases the
  // pieces after this body has run.
  ~AreaLocatingTest() override {
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
  }
  // The owner stays null, and the piece joins the fixture's list, which releases it.
  TLocatable* Place(u32 classId, i32 x, i32 y, i32 layer = 0) {
    auto* piece = new TLocatable;
    piece->classId = classId;
    EXPECT_TRUE(piece->InitFromRecord(-1));
    piece->mapFlags = kMapOneCell;
    piece->PlaceAtCell(x, y, layer, 0, 1);
    piece->position.z = u16(layer << 13);
    pieces.push_back(piece);
    return piece;
  }
};

TEST_F(AreaLocatingTest, ShownBlocksLocateTheChosenFamiliesOnTheLayerBeyondTheRadius) {
  // Radius 3 rounds up to one block around (8, 8); the unit at (35, 35) is 4 cells out.
  TLocatable* far = Place(kUnit, 35, 35);
  TLocatable* building = Place(kBuilding, 33, 33);
  TLocatable* above = Place(kUnit, 34, 34, 1);
  TLocatable* known = Place(kUnit, 33, 34);
  known->located = 0x4;
  TLocatable* outside = Place(kUnit, 41, 32);
  // Both blocks carry the same mask, so the unit at (41, 32), in block (10, 8), is passed over for
  // its distance and not for an empty mask.
  cellMaps.blockPlayerMask[BlockIndex(8, 8)] = 0x2;
  cellMaps.blockPlayerMask[BlockIndex(10, 8)] = 0x2;
  // The last argument chooses families: 4 takes the units and leaves the building. The unit above
  // is on the wrong layer, and known already has bit 0x4, so it gets no second LocateBy.
  ShowAreaToPlayers(&level, 0x4, 32, 32, 0, 3, 4);
  EXPECT_EQ(far->located, 0x4);
  EXPECT_EQ(building->locates + above->locates + known->locates + outside->locates, 0);

  // Passives are walked only where the block holds objects without a player.
  TLocatable* stone = Place(kPassive, 34, 33);
  ShowAreaToPlayers(&level, 0x8, 32, 32, 0, 3, 1);
  EXPECT_EQ(stone->locates, 0);
  cellMaps.blockPlayerMask[BlockIndex(8, 8)] = 0x8000;
  // Value 3 takes passives and buildings but not units, so far keeps 0x4. The previous call
  // already showed this block to 0x8, so locating does not depend on the block having been hidden.
  ShowAreaToPlayers(&level, 0x8, 32, 32, 0, 3, 3);
  EXPECT_EQ(stone->located, 0x8);
  EXPECT_EQ(building->located, 0x8);
  EXPECT_EQ(far->located, 0x4);
}

}  // namespace
