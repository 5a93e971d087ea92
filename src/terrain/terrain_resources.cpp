// The terrain renderer's resources: the surface module's defaults and releases; the renderer's
// own start and stop keep only their loaded state until the terrain core comes.
#include "terrain/terrain_resources.h"

#include "terrain/surface_textures.h"

namespace {

bool waterRenderDefaultsSet = false;
bool terrainResourcesLoaded = false;

}  // namespace

CServiceSlot<ITerrainResources> terrainResources("terrain resources");

void ITerrainResources::InitWaterRenderDefaults() { waterRenderDefaultsSet = InitSurfaceDefaults() == 1; }

bool ITerrainResources::LoadTerrainResources() {
  terrainResourcesLoaded = true;
  return true;
}

void ITerrainResources::ReleaseTerrainResources() { terrainResourcesLoaded = false; }

void ITerrainResources::ReleaseTerrainRenderData() { FreeSurfaceData(); }

void ITerrainResources::ReleaseSurfaceTextures() { ::ReleaseSurfaceTextures(); }

bool AreWaterRenderDefaultsSet() { return waterRenderDefaultsSet; }
bool AreTerrainResourcesLoaded() { return terrainResourcesLoaded; }
