// A 64 x 64 world in world slot 0 on flat ground, the camera variables at their start values
// and empty camera tables, all put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"

class CameraWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCameraVariables();
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    ClearGround();
    world = new CLevel;
    world->rect = {0, 0, 64, 64};
    worlds[0] = world;
  }
  void TearDown() override {
    CCamera::ReleaseObjects();
    CCamera::InitCameras();
    CurrentCamera = CCamera{};
    CurrentView = CCameraView{};
    CurrentViewIndex = -1;
    worlds[0] = nullptr;
    currentWorld = nullptr;
    delete world;
    ClearGround();
    ResetCameraVariables();
  }
  static void ClearGround() {
    std::fill(std::begin(cellMaps.heightLayer), std::end(cellMaps.heightLayer), u16(0));
    std::fill(std::begin(cellMaps.altitude), std::end(cellMaps.altitude), u16(0));
  }
  // Altitude in 1/256 cell over the cells x0..x1-1, y0..y1-1.
  static void RaiseGround(i32 x0, i32 y0, i32 x1, i32 y1, u16 height) {
    for (i32 y = y0; y < y1; ++y)
      for (i32 x = x0; x < x1; ++x) cellMaps.altitude[CellIndex(x, y)] = height;
  }
  // A camera of world 0 at (30, 30), distance 10, yaw 0, pitch 1.0, standing on the ground.
  CCamera& NewCamera(i32 cameraWorld = 0) {
    CCamera& camera = CameraTable[AddCamera()];
    camera.world = cameraWorld;
    camera.snapHeight = 1;
    CCamera::SetPosition(camera, 30.0f, 30.0f, 10.0f, 0.0f, 1.0f, 1);
    return camera;
  }

  // NewCamera() shown by view 0 of 1024 x 768, selected: the view and projection are whole.
  void SelectScreenView() {
    NewCamera();
    ViewTable.SetSize(1);
    const i32 rect[4] = {0, 0, 1024, 768};
    CCamera::SetViewRectByIndex(0, rect, 0);
    CCamera::SetViewFlag(0, 1);
    ASSERT_EQ(CCamera::SelectView(0), 1);
  }

  CLevel* world = nullptr;
};
