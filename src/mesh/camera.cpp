// Camera state kept by the placeholder: the mode the cameras follow and their step count.
#include "mesh/camera.h"

#include <atomic>

namespace {

std::atomic<i32> cameraMode{5};
std::atomic<u32> cameraSteps{0};

}  // namespace

CServiceSlot<ICameraSystem> cameraSystem("camera system");

bool CCamera::AreActive() { return cameraMode.load() < 4; }

void ICameraSystem::OnGameModeChange(i32 mode) { cameraMode.store(mode); }

void ICameraSystem::OnWorldRemoved(CLevel*) {}

void ICameraSystem::ResetCameraState() { cameraSteps.store(0); }

void ICameraSystem::SmoothCameras() {}

void ICameraSystem::StepCameras() {
  if (CCamera::AreActive()) cameraSteps.fetch_add(1);
}

void ICameraSystem::PrepareCamerasForSave() {}

u32 GetCameraStepCount() { return cameraSteps.load(); }
