// Creating the interface of a player's part in a world: the first one becomes the local
// interface, each shows its part and builds its menus and panels, and the mini-map follows.
#include "hud/game_interface.h"

#include <gtest/gtest.h>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/scoped_service.h"

namespace {

// Takes the interface manager's place, so a panel rebuild asked for during creation is only
// recorded: the last interface it was for and the running count.
struct CCountedPanels : IInterfaceManager {
  CGameInterface* rebuiltFor = nullptr;
  i32 rebuilds = 0;
  void RebuildPanels(CGameInterface* gameInterface) override {
    rebuiltFor = gameInterface;
    ++rebuilds;
  }
};

class GameInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worlds[1] = &level;
    // Bit 3 of the mask is what the first test reads back as playerNumber 3.
    ASSERT_EQ(player.Init(1u << 3, 0, 0, kPlayerHuman, ::kPlayerLocal, u""), 1);
    // The player gets a part in world 1 only, which leaves index 0 as the case of a valid world
    // without a part.
    ASSERT_EQ(player.AddWorldPlayer(&level, 1), 1);
  }
  void TearDown() override {
    worlds[1] = nullptr;
    // The map view's viewer is static and creation points it at this fixture's player, so it is
    // cleared before the player is destroyed.
    CMapView::Reset();
    CMapView::ClearViewer();
  }
  CLevel level;
  CGlobalPlayer player;
  CCountedPanels panels;
  // Declared after panels, so it is destroyed before the object it serves.
  testing_support::ScopedService<IInterfaceManager> served{interfaceService, panels};
};

TEST_F(GameInterfaceTest, TheFirstBecomesLocalAndEachShowsItsPart) {
  CGameInterface* local = nullptr;
  CGameInterface* first = CreateGameInterface(&player, 1, local);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(local, first);
  EXPECT_EQ(first->player, player.GetWorldPlayer(1));
  EXPECT_EQ(first->playerNumber, 3);
  EXPECT_EQ(player.GetWorldPlayer(1)->GetInterface(), first);
  EXPECT_EQ(panels.rebuiltFor, first);
  EXPECT_EQ(CMapView::GetViewer(), &player);

  // A missing part doesn't prevent creation: the panels are still rebuilt, and local, already set,
  // keeps the first interface.
  CGameInterface* second = CreateGameInterface(&player, 0, local);  // no part in world 0
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(local, first);
  EXPECT_EQ(second->player, nullptr);
  EXPECT_EQ(panels.rebuilds, 2);
  delete second;
  delete first;
}

TEST_F(GameInterfaceTest, NoInterfaceWithoutAPlayerOrOutsideTheWorldTable) {
  CGameInterface* local = nullptr;
  // The indexes just below and just past the table.
  for (i32 index : {-1, kWorldCount}) EXPECT_EQ(CreateGameInterface(&player, index, local), nullptr);
  // Index 0 is in range, so only the null player can cause the refusal.
  EXPECT_EQ(CreateGameInterface(nullptr, 0, local), nullptr);
  EXPECT_EQ(local, nullptr);
  EXPECT_EQ(panels.rebuilds, 0);
}

}  // namespace
