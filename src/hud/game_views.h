// The three game views of the in-game interface and the cameras each holds, as the game
// tick and the debug commands read them.
#pragma once

#include "core/service.h"
#include "platform/types.h"

struct CCamera;
class CLevel;

inline constexpr i32 kGameViewCount = 3;

// Cameras by index in CameraTable (mesh/camera.h), -1 none.
struct CGameView {
  i32 currentCamera = -1;
  i32 worldCamera = -1;  // the camera for the view's current world
  i32 cameras[4] = {-1, -1, -1, -1};
};

struct CGameViewTable {
  CGameView* views[kGameViewCount] = {};
  i32 current = 0;
};

extern CGameViewTable gameViews;

// view -1 is the current view; null for any other value or a view that does not exist.
CGameView* GetGameView(i32 view);
// The loaded world the camera shows, or null (no camera, index outside 0..3, empty slot).
CLevel* GetCameraWorld(const CCamera* camera);
CLevel* GetCameraWorld(i32 cameraIndex);

// Keeps the views in step with the world table; while no one serves it, the views take no
// notice.
class IViewWorlds {
 public:
  virtual ~IViewWorlds() = default;
  virtual void AddWorldToViews(CLevel* level) { (void)level; }
  virtual void RemoveWorldFromViews(CLevel* level) { (void)level; }
};
extern CServiceSlot<IViewWorlds> viewWorlds;
