// The recording fakes of the cameras, the light textures and the preloaded-mesh list.
#pragma once

#include "support/call_log.h"
#include "mesh/camera.h"
#include "mesh/light_textures.h"
#include "mesh/mesh_cache.h"

namespace testing_support {

// Smoothing and stepping have their own entries, as does the preparation for a save, so a test can
// check where each falls within a frame or a save.
class RecordedCameraSystem : public ICameraSystem {
 public:
  void OnGameModeChange(i32 mode) override {
    calllog::Record("CCamera::OnGameModeChange");
    ICameraSystem::OnGameModeChange(mode);
  }
  void OnWorldRemoved(CLevel* level) override {
    // The prefix matters here: the game interface's fake logs a notice with the same method name,
    // and only the class part tells the two apart.
    calllog::Record("CCamera::OnWorldRemoved");
    ICameraSystem::OnWorldRemoved(level);
  }
  void ResetCameraState() override {
    calllog::Record("ResetCameraState");
    ICameraSystem::ResetCameraState();
  }
  void SmoothCameras() override {
    calllog::Record("SmoothCameras");
    ICameraSystem::SmoothCameras();
  }
  void StepCameras() override {
    calllog::Record("StepCameras");
    ICameraSystem::StepCameras();
  }
  void PrepareCamerasForSave() override {
    calllog::Record("PrepareCamerasForSave");
    ICameraSystem::PrepareCamerasForSave();
  }
};

// Preload and release are logged separately, which lets a test check that they come in pairs and
// in the right order.
class RecordedLightTextures : public ILightTextures {
 public:
  void PreloadLightTextures() override {
    calllog::Record("PreloadLightTextures");
    ILightTextures::PreloadLightTextures();
  }
  void ReleaseLightTextures() override {
    calllog::Record("ReleaseLightTextures");
    ILightTextures::ReleaseLightTextures();
  }
};

// The entry names CMesh instead of this interface, so expected logs must use that spelling.
class RecordedPreloadedMeshes : public IPreloadedMeshes {
 public:
  void ReleaseMeshList() override {
    calllog::Record("CMesh::ReleaseMeshList");
    IPreloadedMeshes::ReleaseMeshList();
  }
};

}  // namespace testing_support
