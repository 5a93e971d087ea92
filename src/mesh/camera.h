// Cameras: the camera records that the game views hold, their smoothing, and the game-mode
// and world changes they follow. The least the shell needs until the camera code arrives.
#pragma once

#include "platform/types.h"

class CLevel;

class CCamera {
 public:
  i32 worldIndex = 0;  // the world of the world table this camera shows
  u32 modeFlag = 0;    // set: the camera looks at the upper cell layer
  float x = 0.0f;      // position in cells
  float y = 0.0f;

  // Cameras are active only in game modes below 4.
  static void OnGameModeChange(i32 mode);
  static void OnWorldRemoved(CLevel* level);
  static bool AreActive();
};

// Before the frame loop.
void ResetCameraState();
// Per frame, on the main thread.
void SmoothCameras();
// One movement step per logic pass; the count of steps taken while active.
void StepCameras();
u32 GetCameraStepCount();
void PrepareCamerasForSave();
