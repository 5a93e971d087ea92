// The terrain renderer's resources: the surface module's defaults and releases and the terrain
// core's start-up, per-level start and shutdown.
#include "terrain/terrain_resources.h"

#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"

namespace {

bool waterRenderDefaultsSet = false;
bool terrainResourcesLoaded = false;

}  // namespace

CServiceSlot<ITerrainResources> terrainResources("terrain resources");

// Only a result of exactly 1 counts as set; a later call with another result clears the flag
// again.
void ITerrainResources::InitWaterRenderDefaults() { waterRenderDefaultsSet = InitSurfaceDefaults() == 1; }

bool ITerrainResources::LoadTerrainResources() {
  CTerrainX::Startup();
  // Raised only once Startup has returned, so a query made during the first start-up still answers
  // false.
  terrainResourcesLoaded = true;
  return true;
}

void ITerrainResources::ReleaseTerrainResources() {
  CTerrainX::Shutdown();
  terrainResourcesLoaded = false;
}

void ITerrainResources::InitLevelTerrain() { CTerrainX::Init(); }

void ITerrainResources::ReleaseTerrainRenderData() { FreeSurfaceData(); }

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
void ITerrainResources::ReleaseSurfaceTextures() { ::ReleaseSurfaceTextures(); }

bool AreWaterRenderDefaultsSet() { return waterRenderDefaultsSet; }
bool AreTerrainResourcesLoaded() { return terrainResourcesLoaded; }
