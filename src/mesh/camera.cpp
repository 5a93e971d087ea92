// Camera state kept by the placeholder: the mode the cameras follow and their step count.
#include "mesh/camera.h"

#include <atomic>

#include "core/call_log.h"

namespace {

std::atomic<i32> cameraMode{5};
std::atomic<u32> cameraSteps{0};

}  // namespace

void CCamera::OnGameModeChange(i32 mode) {
  calllog::Record("CCamera::OnGameModeChange");
  cameraMode.store(mode);
}

void CCamera::OnWorldRemoved(CLevel*) { calllog::Record("CCamera::OnWorldRemoved"); }

bool CCamera::AreActive() { return cameraMode.load() < 4; }

void ResetCameraState() {
  calllog::Record("ResetCameraState");
  cameraSteps.store(0);
}

void SmoothCameras() { calllog::Record("SmoothCameras"); }

void StepCameras() {
  calllog::Record("StepCameras");
  if (CCamera::AreActive()) cameraSteps.fetch_add(1);
}

u32 GetCameraStepCount() { return cameraSteps.load(); }

void PrepareCamerasForSave() { calllog::Record("PrepareCamerasForSave"); }
