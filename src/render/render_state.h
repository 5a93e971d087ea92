// The render state the frame, the batches and the set-up share: the camera's current view,
// projection and world matrices, and the scene light. Main thread only.
#pragma once

#include "platform/gfx_device.h"

// Row vectors: v * M. The camera rebuilds view and projection; the mesh and frame code write
// the world matrix.
struct CCameraMatrices {
  platform::gfx::GfxMatrix view;
  platform::gfx::GfxMatrix projection;
  platform::gfx::GfxMatrix world;
  platform::gfx::GfxMatrix viewProjection;       // view x projection
  platform::gfx::GfxMatrix worldViewProjection;  // world x view x projection
};
extern CCameraMatrices cameraMatrices;

struct CSceneLight {
  float ambient[3] = {};
  float ambientCopy[3] = {};  // read by the renderers that keep their own
  float diffuse[3] = {};
  float direction[3] = {};
};
extern CSceneLight sceneLight;

// The set-up's start values: ambient 0.25 grey, diffuse 0.5 grey, direction (0.707, 0.707, 1.7).
void PresetSceneLight();
