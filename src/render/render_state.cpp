/*
 * Holds the single copies of the camera matrices, scene light, environment and pass flags, and
 * gives the light its start values, with both ambient copies equal.
 */
#include "render/render_state.h"

#include <algorithm>

CCameraMatrices cameraMatrices;
CSceneLight sceneLight;
CEnvironmentState environmentState;
u32 RenderPassFlags = kPassFlagsOutsideFrame;

void PresetSceneLight() {
  const float ambient[3] = {0.25f, 0.25f, 0.25f};
  const float diffuse[3] = {0.5f, 0.5f, 0.5f};
  const float direction[3] = {0.707f, 0.707f, 1.7f};
  std::copy_n(ambient, 3, sceneLight.ambient);
  std::copy_n(ambient, 3, sceneLight.ambientCopy);
  std::copy_n(diffuse, 3, sceneLight.diffuse);
  std::copy_n(direction, 3, sceneLight.direction);
}
