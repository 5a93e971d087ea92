/*
 * Keeps the camera numbers held by the game views and the view table in step with the camera table
 * while worlds come and go. BuildGameViewCameras clears the old cameras and sets up view 0;
 * AddWorldCamera and RemoveWorldCamera then follow single worlds, also through the service
 * installed at the end. Cameras are known by index, so removals go through DropCamera, which
 * corrects the stored numbers.
 */
#include "hud/view_cameras.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"

namespace {

CGameView mainView;

class CHudViewWorlds : public IViewWorlds {
 public:
  void AddWorldToViews(CLevel* level) override { AddWorldCamera(level); }
  void RemoveWorldFromViews(CLevel* level) override { RemoveWorldCamera(level); }
};
CHudViewWorlds hudViewWorlds;

// After camera 2 is removed, a stored 2 becomes -1, 3 becomes 2 and 1 stays.
void ShiftIndex(i32& index, i32 removed) {
  if (index == removed) index = -1;
  else if (index > removed) --index;
}

void DropCamera(i32 index) {
  RemoveCamera(index);
  for (CGameView* view : gameViews.views) {
    if (!view) continue;
    ShiftIndex(view->currentCamera, index);
    ShiftIndex(view->worldCamera, index);
    for (i32& camera : view->cameras) ShiftIndex(camera, index);
  }
  for (CCameraView& record : ViewTable)
    if (record.camera > index) --record.camera;
}

// The view shows the current world's camera, else the first it has.
void ChooseShownCamera(CGameView& view) {
  const i32 current = FindWorldIndex(currentWorld);
  i32 shown = current >= 0 ? view.cameras[current] : -1;
  // Runs only while no camera is found, so the current world's camera keeps precedence.
  for (i32 i = 0; i < kWorldCount && shown < 0; ++i) shown = view.cameras[i];
  view.worldCamera = view.currentCamera = shown;
  if (shown >= 0) CCamera::SetViewCamera(0, shown);
}

}  // namespace

void BuildGameViewCameras(i32 mode) {
  for (i32 v = 0; v < kGameViewCount; ++v) {
    CGameView* view = gameViews.views[v];
    if (!view) continue;
    // DropCamera sets this entry to -1 and shifts the others, so the loop must read the array
    // afresh at each step.
    for (i32 w = 0; w < kWorldCount; ++w)
      if (view->cameras[w] >= 0) DropCamera(view->cameras[w]);
    gameViews.views[v] = nullptr;
  }
  if (mode >= 4) return;
  mainView = CGameView{};
  gameViews.views[0] = &mainView;
  gameViews.current = 0;
  if (ViewTable.GetSize() < 1) ViewTable.SetSize(1);
  const i32 rect[4] = {0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
  CCamera::SetViewRectByIndex(0, rect, -1);
  CCamera::SetViewFlag(0, 1);
  CurrentViewIndex = 0;
  // View 0 must be in place by now, because AddWorldCamera does nothing without it.
  for (CLevel* level : worlds) AddWorldCamera(level);
}

void AddWorldCamera(CLevel* level) {
  const i32 world = FindWorldIndex(level);
  CGameView* view = gameViews.views[0];
  if (world < 0 || !view || view != &mainView || view->cameras[world] >= 0) return;
  const i32 index = AddCamera();
  view->cameras[world] = index;
  const CCellRect& r = level->rect;
  CCamera::SetupWithYaw(CameraTable[index], world, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0.0f, 0, 1);
  ChooseShownCamera(*view);
}

void RemoveWorldCamera(CLevel* level) {
  // The level must still have its world index here, or its cameras stay.
  const i32 world = FindWorldIndex(level);
  if (world < 0) return;
  for (CGameView* view : gameViews.views)
    if (view && view->cameras[world] >= 0) {
      DropCamera(view->cameras[world]);
      ChooseShownCamera(*view);
    }
}

void RegisterViewCameraServices() { viewWorlds.Install(&hudViewWorlds); }
