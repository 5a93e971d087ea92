// The fixed mesh textures and their loaded flag, set and cleared by the start-up and shutdown
// calls.
#include "mesh/light_textures.h"

#include <atomic>

#include "mesh/mesh_texture_folders.h"

namespace {

std::atomic<bool> lightTexturesLoaded{false};

}  // namespace

CServiceSlot<ILightTextures> lightTextures("light textures");

void ILightTextures::PreloadLightTextures() {
  LoadMeshTextures();
  lightTexturesLoaded.store(true);
}

void ILightTextures::ReleaseLightTextures() {
  ReleaseMeshTextures();
  lightTexturesLoaded.store(false);
}

bool AreLightTexturesLoaded() { return lightTexturesLoaded.load(); }
