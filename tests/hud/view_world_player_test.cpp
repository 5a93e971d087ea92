// Switching the current view to another world gives the local interface the local player's part
// in that world, or none where the player has no part (its slot kept); a secondary view's switch
// leaves the interface alone.
#include <gtest/gtest.h>

#include "hud/game_views.h"
#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"

namespace {

using namespace testing_support;

class ViewWorldPlayerTest : public InterfaceTest {
 protected:
  ViewWorldPlayerTest() {
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(640, 480);
    second.SetRectangle(0, 0, 64, 64);
    worlds[1] = &second;
    slot = gameInterface.get();
    SetLocalInterfaceSlot(&slot);
    BuildGameViews(1);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
  }
  ~ViewWorldPlayerTest() override {
    BuildGameViews(4);
    CCamera::InitCameras();
    SetLocalInterfaceSlot(nullptr);
    worlds[1] = nullptr;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }

  CLevel second;
  CGameInterface* slot = nullptr;
};

TEST_F(ViewWorldPlayerTest, TheCurrentViewsWorldChoosesThePlayersPartTheInterfaceShows) {
  ASSERT_EQ(gameInterface->player, local);
  ASSERT_EQ(SwitchViewToWorld(worlds[1], 1, 0), 1);
  EXPECT_EQ(gameInterface->player, local) << "a secondary view";
  ASSERT_EQ(SwitchViewToWorld(worlds[1], 0, 0), 1);
  EXPECT_EQ(gameInterface->player, nullptr) << "no part of the player in world 1";
  EXPECT_EQ(gameInterface->playerNumber, 1);
  ASSERT_EQ(SwitchViewToWorld(worlds[0], 0, 0), 1);
  EXPECT_EQ(gameInterface->player, local);
}

}  // namespace
