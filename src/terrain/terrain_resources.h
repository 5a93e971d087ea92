// The terrain renderer's start-up defaults and the resources that game start-up loads and
// shutdown releases.
#pragma once

#include "core/service.h"
#include "platform/types.h"

// The bodies are the terrain renderer's own and keep the states that the queries below answer;
// the slot lets a test watch the shell's calls.
class ITerrainResources {
 public:
  virtual ~ITerrainResources() = default;
  // The water and lava render defaults.
  virtual void InitWaterRenderDefaults();
  // The terrain renderer's start-up, at the end of game start-up, and its shutdown.
  virtual bool LoadTerrainResources();
  virtual void ReleaseTerrainResources();
  // The terrain renderer's start for the level whose cell maps are now in place.
  virtual void InitLevelTerrain();
  // Tunnels and water render data.
  virtual void ReleaseTerrainRenderData();
  // Water, lava, tunnel and symbol textures; part of every return to the front end.
  virtual void ReleaseSurfaceTextures();
};
extern CServiceSlot<ITerrainResources> terrainResources;

bool AreWaterRenderDefaultsSet();
bool AreTerrainResourcesLoaded();
