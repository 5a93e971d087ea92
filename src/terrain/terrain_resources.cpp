// The terrain renderer's resources in their least form: no textures exist yet, so only the
// loaded state is kept.
#include "terrain/terrain_resources.h"

#include "core/call_log.h"

namespace {

bool waterRenderDefaultsSet = false;
bool terrainResourcesLoaded = false;

}  // namespace

void InitWaterRenderDefaults() {
  calllog::Record("InitWaterRenderDefaults");
  waterRenderDefaultsSet = true;
}

bool AreWaterRenderDefaultsSet() { return waterRenderDefaultsSet; }

bool LoadTerrainResources() {
  calllog::Record("LoadTerrainResources");
  terrainResourcesLoaded = true;
  return true;
}

void ReleaseTerrainResources() {
  calllog::Record("ReleaseTerrainResources");
  terrainResourcesLoaded = false;
}

bool AreTerrainResourcesLoaded() { return terrainResourcesLoaded; }

void ReleaseTerrainRenderData() { calllog::Record("ReleaseTerrainRenderData"); }

void ReleaseSurfaceTextures() { calllog::Record("ReleaseSurfaceTextures"); }
