// Showing and hiding areas: the two outer block rows and columns of a world stay hidden, the
// block radius rounds up, bad layers and radii change nothing, and the mini-map redraws only
// blocks that were hidden before from the player it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "gamedata/level.h"
#include "players/area_operations.h"
#include "players/hidden_blocks.h"
#include "players/player_interface.h"
#include "support/scoped_service.h"

namespace {

struct RedrawnBlocks : IPlayerInterfaces {
  void RedrawMapCell(u32, i32 x, i32 y, i32) override { blocks.insert({x >> 2, y >> 2}); }
  u16 MiniMapViewerMask() override { return viewer; }
  std::set<std::pair<i32, i32>> blocks;
  u16 viewer = 0;
};

class AreaVisibilityTest : public ::testing::Test {
 protected:
  AreaVisibilityTest() {
    level.SetRectangle(0, 0, 64, 64);
    std::memset(hiddenBlockMap, 0xFF, sizeof hiddenBlockMap);
  }
  ~AreaVisibilityTest() override { std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap); }
  static bool Hidden(i32 bx, i32 by, u16 bit, i32 layer = 0) {
    return (hiddenBlockMap[layer][by][bx] & bit) != 0;
  }

  CLevel level;
  RedrawnBlocks redrawn;
  testing_support::ScopedService<IPlayerInterfaces> interfaces{playerInterfaces, redrawn};
};

TEST_F(AreaVisibilityTest, ShowingNearTheEdgeKeepsTheOuterTwoBlocksHidden) {
  ShowAreaToPlayers(&level, 0x4, 12, 12, 0, 12, 0);
  EXPECT_TRUE(Hidden(0, 2, 0x4));
  EXPECT_TRUE(Hidden(1, 1, 0x4));
  EXPECT_FALSE(Hidden(2, 2, 0x4));
  EXPECT_FALSE(Hidden(6, 3, 0x4)) << "radius 12 is 3 blocks";
  EXPECT_TRUE(Hidden(7, 3, 0x4));
  EXPECT_TRUE(Hidden(2, 2, 0x8)) << "other players keep their bits";
  EXPECT_TRUE(Hidden(2, 2, 0x4, 1)) << "the other layer stays";

  ShowAreaToPlayers(&level, 0x4, 32, 32, 0, 5, 0);
  EXPECT_FALSE(Hidden(6, 7, 0x4)) << "5 cells round up to 2 blocks";
  EXPECT_TRUE(Hidden(6, 6, 0x4)) << "octagonal distance 2 + 1";
}

TEST_F(AreaVisibilityTest, HidingReachesTheEdgeAndBadArgumentsChangeNothing) {
  std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
  HideAreaFromPlayers(&level, 0x2, 1, 1, 1, 4);
  EXPECT_TRUE(Hidden(0, 0, 0x2, 1));
  EXPECT_TRUE(Hidden(1, 1, 0x2, 1));
  EXPECT_FALSE(Hidden(2, 0, 0x2, 1));
  EXPECT_FALSE(Hidden(0, 0, 0x2, 0));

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
  EXPECT_EQ(redrawn.blocks.size(), 21u - 9u) << "the 2-block octagon less the 1-block one";
  EXPECT_EQ(redrawn.blocks.count({8, 8}), 0u);
  redrawn.blocks.clear();
  HideAreaFromPlayers(&level, 0x4, 32, 32, 0, 4);
  EXPECT_EQ(redrawn.blocks.size(), 9u) << "the whole rectangle of the span";
}

}  // namespace
