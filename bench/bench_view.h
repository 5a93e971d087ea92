// One 1024 x 768 view of a 256-cell world, its camera over (64, 64) looking down at it, for
// the benchmarks that collect and draw what a view sees.
#pragma once

#include "core/random.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"

inline void OpenBenchView(CLevel& world) {
  BuildMathTables();
  ResetCameraVariables();
  CCamera::InitCameras();
  CCamera::OnGameModeChange(1);
  world.rect = {0, 0, 256, 256};
  worlds[0] = &world;
  currentWorld = &world;
  CCamera& camera = CameraTable[AddCamera()];
  CCamera::SetPosition(camera, 64.0f, 64.0f, 30.0f, 0.0f, 0.6f, 1);
  ViewTable.SetSize(1);
  const i32 rect[4] = {0, 0, 1024, 768};
  CCamera::SetViewRectByIndex(0, rect, 0);
  CCamera::SetViewFlag(0, 1);
  CCamera::SelectView(0);
}
