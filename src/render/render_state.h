// The render state the frame, the batches and the set-up share: the camera's current view,
// projection and world matrices, and the scene light. Main thread only.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"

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

// The rest of the environment's light: fog, sky, weather colours and the sun's shadows.
struct CEnvironmentState {
  i32 blackFog = 0;  // the terrain's fog query reports black fog
  float fogColor[3] = {};
  float waterFogColor[3] = {};
  float skyColor[3] = {};
  float treeColor[3] = {};
  float specularColor[3] = {};
  float rainDropColor[4] = {};  // alpha on the 0..255 scale
  float rainDropEndColor[4] = {};
  float snowflakeColor[4] = {};  // alpha 0..1
  float snowflakeEndColor[4] = {};
  u32 sunDirection = 0;    // the sun's azimuth as a direction byte
  float shadowLength = 0.0f;  // per unit of height
  u32 sunShadowKey = 0;    // the whole time of day, 0..254
};
extern CEnvironmentState environmentState;

// What the frame render is drawing, set around its passes; 2 outside them.
inline constexpr u32 kPassNoFog = 0x01;
inline constexpr u32 kPassTrees = 0x10;
inline constexpr u32 kPassSky = 0x20;
inline constexpr u32 kPassFlagsOutsideFrame = 2;
extern u32 RenderPassFlags;

// The set-up's start values: ambient 0.25 grey, diffuse 0.5 grey, direction (0.707, 0.707, 1.7).
void PresetSceneLight();
