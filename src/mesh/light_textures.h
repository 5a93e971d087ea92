// The fixed mesh textures (head lights, flares, snow, side colours): loaded once at start-up,
// released at shutdown; the loaded flag follows the calls.
#pragma once

#include "core/service.h"

class ILightTextures {
 public:
  virtual ~ILightTextures() = default;
  virtual void PreloadLightTextures();
  virtual void ReleaseLightTextures();
};
extern CServiceSlot<ILightTextures> lightTextures;

bool AreLightTexturesLoaded();
