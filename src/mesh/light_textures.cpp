// The light textures' loaded flag, set and cleared by their start-up and shutdown calls.
#include "mesh/light_textures.h"

#include <atomic>

namespace {

std::atomic<bool> lightTexturesLoaded{false};

}  // namespace

CServiceSlot<ILightTextures> lightTextures("light textures");

void ILightTextures::PreloadLightTextures() { lightTexturesLoaded.store(true); }

void ILightTextures::ReleaseLightTextures() { lightTexturesLoaded.store(false); }

bool AreLightTexturesLoaded() { return lightTexturesLoaded.load(); }
