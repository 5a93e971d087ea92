// World and player tables: AddWorld's checks and the union, world placement, cell lookup,
// removal of worlds with the player slots that go with them, and presentPlayersMask.
#include "app/world_tables.h"

#include <gtest/gtest.h>

#include "app/game_init.h"
#include "app/game_modes.h"
#include "app/session_globals.h"
#include "gamedata/level.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

CLevel* MakeLevel(i32 x0, i32 y0, i32 x1, i32 y1) {
  auto* level = new CLevel;
  level->SetRectangle(x0, y0, x1, y1);
  return level;
}

void AddPart(CGlobalPlayer* player, i32 index) {
  auto* part = new CPlayer;
  part->globalPlayer = player;
  part->world = worlds[index];
  player->worldPlayers[index] = part;
  ++player->worldPartCount;
}

class WorldTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameMode = kGameModeFrontEnd;
    TearDownGame();
  }
  void TearDown() override {
    gameMode = kGameModeFrontEnd;
    TearDownGame();
  }
};

TEST_F(WorldTablesTest, AddWorldChecksSlotAndRectangle) {
  struct Case {
    i32 index, x0, y0, x1, y1;
    i32 result;
  } cases[] = {
      {0, 0, 0, 96, 96, 1},    {1, 0, 0, 100, 96, 0},   {1, 192, 0, 272, 80, 0},
      {1, 96, 0, 160, 80, 1},  {1, 160, 0, 224, 80, 0},  // slot 1 is taken now
      {4, 160, 0, 224, 80, 0}, {-1, 160, 0, 224, 80, 0}, {2, 64, 64, 128, 128, 0},  // overlaps
      {2, 0, 160, 64, 240, 1},
  };
  for (const Case& c : cases) {
    CLevel* level = MakeLevel(c.x0, c.y0, c.x1, c.y1);
    i32 added = AddWorld(level, c.index, 0);
    EXPECT_EQ(added, c.result) << c.index << " " << c.x0 << "," << c.y0 << "," << c.x1;
    if (!added) {
      delete level;
    } else {
      EXPECT_EQ(currentWorld, level);
      EXPECT_EQ(worlds[c.index], level);
    }
  }
  EXPECT_EQ(worldsUnion[0], 0);
  EXPECT_EQ(worldsUnion[1], 0);
  EXPECT_EQ(worldsUnion[2], 160);
  EXPECT_EQ(worldsUnion[3], 240);
  EXPECT_EQ(mapRepaintRequest, 1u);
}

TEST_F(WorldTablesTest, Placement) {
  struct Case {
    i32 index, width, height;
    u32 sideWorlds;
    bool placed;
    i32 x, y;
  } cases[] = {
      {0, 256, 256, 0, true, 0, 0},   {0, 192, 160, 0x2, true, 64, 0}, {0, 200, 160, 0x2, false, 0, 0},
      {1, 64, 80, 0, true, 0, 0},     {2, 64, 80, 0, true, 0, 80},     {3, 64, 80, 0, true, 0, 160},
      {2, 64, 96, 0, false, 0, 0},    {4, 64, 80, 0, false, 0, 0},     {-1, 64, 80, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    i32 x = -1;
    i32 y = -1;
    EXPECT_EQ(PlaceWorld(c.index, c.width, c.height, c.sideWorlds, &x, &y), c.placed)
        << c.index << " " << c.width;
    if (c.placed) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST_F(WorldTablesTest, FindLevelAtUsesExclusiveEnds) {
  CLevel* main = MakeLevel(64, 0, 256, 160);
  CLevel* side = MakeLevel(0, 80, 64, 160);
  ASSERT_EQ(AddWorld(main, 0, 0), 1);
  ASSERT_EQ(AddWorld(side, 2, 0), 1);
  EXPECT_EQ(FindLevelAt(64, 0), main);
  EXPECT_EQ(FindLevelAt(63, 80), side);
  EXPECT_EQ(FindLevelAt(63, 79), nullptr);
  EXPECT_EQ(FindLevelAt(100, 160), nullptr);
  EXPECT_EQ(FindLevelAt(255, 159), main);
}

TEST_F(WorldTablesTest, PlayerSlotsGoWithTheirLastWorldExceptTheNeutralOne) {
  CLevel* a = MakeLevel(0, 0, 64, 80);
  CLevel* b = MakeLevel(64, 0, 128, 80);
  ASSERT_EQ(AddWorld(a, 0, 0), 1);
  ASSERT_EQ(AddWorld(b, 1, 0), 1);
  CGlobalPlayer* both = CreateGlobalPlayer(0, 0, 0, 1, 0, 0, u"");
  CGlobalPlayer* onlyA = CreateGlobalPlayer(3, 1, 0, 16, 0, 0, u"");
  CGlobalPlayer* neutral = CreateGlobalPlayer(kNeutralPlayer, 2, 0, 16, 0, 0, u"");
  ASSERT_TRUE(both && onlyA && neutral);
  EXPECT_EQ(presentPlayersMask, 1u);  // only the human player
  AddPart(both, 0);
  AddPart(both, 1);
  AddPart(onlyA, 0);
  AddPart(neutral, 0);
  currentWorld = a;
  EXPECT_EQ(RemoveWorld(a, 1), 1);
  EXPECT_EQ(currentWorld, b);
  EXPECT_EQ(globalPlayers[0], both);
  EXPECT_EQ(globalPlayers[3], nullptr);
  EXPECT_EQ(globalPlayers[kNeutralPlayer], neutral);
  EXPECT_EQ(RemoveWorld(nullptr, 1), 1);
  EXPECT_EQ(currentWorld, nullptr);
  EXPECT_EQ(globalPlayers[0], nullptr);
  EXPECT_EQ(CreateGlobalPlayer(16, 0, 0, 1, 0, 0, u""), nullptr);
}

}  // namespace
