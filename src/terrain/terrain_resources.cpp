// The terrain renderer's resources in their least form: no textures exist yet, so only the
// loaded state is kept.
#include "terrain/terrain_resources.h"

namespace {

bool waterRenderDefaultsSet = false;
bool terrainResourcesLoaded = false;

}  // namespace

CServiceSlot<ITerrainResources> terrainResources("terrain resources");

void ITerrainResources::InitWaterRenderDefaults() { waterRenderDefaultsSet = true; }

bool ITerrainResources::LoadTerrainResources() {
  terrainResourcesLoaded = true;
  return true;
}

void ITerrainResources::ReleaseTerrainResources() { terrainResourcesLoaded = false; }

void ITerrainResources::ReleaseTerrainRenderData() {}

void ITerrainResources::ReleaseSurfaceTextures() {}

bool AreWaterRenderDefaultsSet() { return waterRenderDefaultsSet; }
bool AreTerrainResourcesLoaded() { return terrainResourcesLoaded; }
