// The light textures' loaded flag and the records of their start-up and shutdown calls.
#include "mesh/light_textures.h"

#include <atomic>

#include "core/call_log.h"

namespace {

std::atomic<bool> lightTexturesLoaded{false};

}  // namespace

void PreloadLightTextures() {
  calllog::Record("PreloadLightTextures");
  lightTexturesLoaded.store(true);
}

void ReleaseLightTextures() {
  calllog::Record("ReleaseLightTextures");
  lightTexturesLoaded.store(false);
}

bool AreLightTexturesLoaded() { return lightTexturesLoaded.load(); }
