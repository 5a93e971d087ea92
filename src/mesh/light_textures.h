// The light textures: loaded once at start-up, released at shutdown. Nothing is loaded yet;
// the loaded flag follows the calls.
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
