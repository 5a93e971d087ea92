// Cameras: the camera records that the game views hold, their smoothing, and the game-mode
// and world changes they follow. The least the shell needs until the camera code arrives.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CLevel;

class CCamera {
 public:
  i32 worldIndex = 0;  // the world of the world table this camera shows
  u32 modeFlag = 0;    // set: the camera looks at the upper cell layer
  float x = 0.0f;      // position in cells
  float y = 0.0f;

  // Cameras are active only in game modes below 4.
  static bool AreActive();
};

// What the shell asks of the cameras, through the slot.
class ICameraSystem {
 public:
  virtual ~ICameraSystem() = default;
  virtual void OnGameModeChange(i32 mode);
  virtual void OnWorldRemoved(CLevel* level);
  // Before the frame loop.
  virtual void ResetCameraState();
  // Per frame, on the main thread.
  virtual void SmoothCameras();
  // One movement step per logic pass, counted while active.
  virtual void StepCameras();
  virtual void PrepareCamerasForSave();
};
extern CServiceSlot<ICameraSystem> cameraSystem;

u32 GetCameraStepCount();
