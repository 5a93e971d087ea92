// The three game views of the in-game interface: view 0, the main view, and views 1 and 2, the
// secondary views shown with bit 7 of the interface state. Each holds one camera per world and
// shows one world at a time, so switching a view to another world keeps each world's camera.
// Cameras are indices in CameraTable (mesh/camera.h); removing one shifts the later indices in
// every view. Main thread only.
#pragma once

#include "core/service.h"
#include "platform/types.h"

struct CCamera;
class CLevel;

inline constexpr i32 kGameViewCount = 3;

struct CGameView {
  i32 viewNumber = 0;     // its entry in the camera module's view table
  i32 active = 0;         // drawn and taking input
  i32 currentWorld = -1;  // 0..3, the world shown
  i32 currentCamera = -1;
  i32 worldCamera = -1;  // the camera of the current world (the one shown)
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

// Drops every view and its cameras; for a mode below 4 builds the three views, one camera each
// per loaded world. View 0 shows the local player's world when world 0 is missing, the secondary
// views the next worlds the switch mask allows; view 0 is selected.
void BuildGameViews(i32 mode);
// A world joins or leaves a running game.
void AddWorldToViews(CLevel* level);
void RemoveWorldFromViews(CLevel* level);

// Makes the view current for drawing and input; 1 when it could be.
i32 SelectGameView(i32 view);
// 1 when the view shows level (done, or already shown unless force), 0 when the world switch
// mask forbids it or the view has no camera there. view -1 is the current view.
i32 SwitchViewToWorld(CLevel* level, i32 view, i32 force);
// The current view moves on to the next world after its own, in slot order and round, that
// exists and the switch mask allows; with none, nothing changes.
void CycleViewWorld();
// Views 0..2 exchange what they show; nothing for an index outside them.
void SwapViewWorlds(i32 a, i32 b);
// 1 hides every view and remembers the current one; 0 shows them again and selects it.
void HideGameViews(i32 hide);

// Keeps the views in step with the world table; while no one serves it, the views take no
// notice.
class IViewWorlds {
 public:
  virtual ~IViewWorlds() = default;
  virtual void AddWorldToViews(CLevel* level) { (void)level; }
  virtual void RemoveWorldFromViews(CLevel* level) { (void)level; }
};
extern CServiceSlot<IViewWorlds> viewWorlds;
void RegisterGameViewServices();
