// The game view table and the world lookup of its cameras.
#include "hud/game_views.h"

#include "gamedata/worlds.h"
#include "mesh/camera.h"

CGameViewTable gameViews;
CServiceSlot<IViewWorlds> viewWorlds("view worlds");

CGameView* GetGameView(i32 view) {
  if (view == -1) view = gameViews.current;
  if (view < 0 || view >= kGameViewCount) return nullptr;
  return gameViews.views[view];
}

CLevel* GetCameraWorld(const CCamera* camera) {
  if (!camera || camera->world < 0 || camera->world >= kWorldCount) return nullptr;
  return worlds[camera->world];
}

CLevel* GetCameraWorld(i32 cameraIndex) { return GetCameraWorld(CameraAt(cameraIndex)); }
