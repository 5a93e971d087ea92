// The least form of the game views' cameras: view 0 over the display mode with one camera per
// world, and the camera indices kept right as worlds come and go.
#include "hud/view_cameras.h"

#include <gtest/gtest.h>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"

namespace {

class ViewCamerasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CCamera::InitCameras();
    IInterfaceManager().SetDisplayModeSize(800, 600);
    for (i32 i : {0, 2}) {
      levels[i] = new CLevel;
      levels[i]->rect = {i * 64, 0, i * 64 + 64, 64};
      worlds[i] = levels[i];
    }
  }
  void TearDown() override {
    BuildGameViewCameras(4);
    CCamera::InitCameras();
    for (CLevel*& level : levels) {
      for (CLevel*& slot : worlds)
        if (slot == level) slot = nullptr;
      delete level;
      level = nullptr;
    }
    currentWorld = nullptr;
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  CLevel* levels[4] = {};
};

TEST_F(ViewCamerasTest, ViewZeroGetsOneCameraPerWorldAtItsCentre) {
  currentWorld = worlds[2];
  BuildGameViewCameras(1);
  CCamera::OnGameModeChange(1);
  CGameView* view = GetGameView(-1);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CameraTable.GetSize(), 2);
  EXPECT_EQ(view->cameras[0], 0);
  EXPECT_EQ(view->cameras[2], 1);
  EXPECT_EQ(view->worldCamera, 1);  // the current world's
  EXPECT_EQ(ViewTable[0].camera, 1);
  EXPECT_EQ(ViewTable[0].right, 800);
  EXPECT_FLOAT_EQ(CameraTable[1].x, 160.0f);
  EXPECT_FLOAT_EQ(CameraTable[1].y, 32.0f);
  EXPECT_EQ(CameraTable[1].world, 2);
  ASSERT_EQ(CCamera::SelectView(0), 1);
  EXPECT_EQ(currentWorld, worlds[2]);

  // A world that goes takes its camera; the later indices move down.
  RemoveWorldCamera(worlds[0]);
  ASSERT_EQ(CameraTable.GetSize(), 1);
  EXPECT_EQ(view->cameras[0], -1);
  EXPECT_EQ(view->cameras[2], 0);
  EXPECT_EQ(view->worldCamera, 0);
  EXPECT_EQ(ViewTable[0].camera, 0);
  AddWorldCamera(worlds[0]);
  AddWorldCamera(worlds[0]);  // once per world
  EXPECT_EQ(CameraTable.GetSize(), 2);
  EXPECT_EQ(view->cameras[0], 1);
}

TEST_F(ViewCamerasTest, TheFrontEndHasNoViews) {
  BuildGameViewCameras(1);
  BuildGameViewCameras(4);
  CCamera::OnGameModeChange(4);
  EXPECT_EQ(GetGameView(0), nullptr);
  EXPECT_EQ(CameraTable.GetSize(), 0);
  EXPECT_EQ(CCamera::SelectView(0), 0);
}

}  // namespace
