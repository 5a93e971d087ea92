// The terrain renderer's start-up defaults and the resources that game start-up loads and
// shutdown releases.
#pragma once

#include "platform/types.h"

// The water and lava render defaults.
void InitWaterRenderDefaults();
bool AreWaterRenderDefaultsSet();
// The terrain textures: loaded at the end of game start-up, released at shutdown.
bool LoadTerrainResources();
void ReleaseTerrainResources();
bool AreTerrainResourcesLoaded();
// Tunnels and water render data.
void ReleaseTerrainRenderData();
// Water, lava, tunnel and symbol textures; part of every return to the front end.
void ReleaseSurfaceTextures();
