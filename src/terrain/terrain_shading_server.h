// The terrain's answers to the level model's shading calls: the slope factors and each
// level's shade texture, held here per level since the level model sits below the renderer.
#pragma once

#include "render/texture_cache.h"

class CLevelMaps;
class ITerrainShading;

// The shade texture built for the level, or null.
CTexture* ShadeTextureOf(const CLevelMaps& level);
// What RegisterTerrainShading installs in the terrainShading slot.
ITerrainShading& TerrainShadingServer();
void RegisterTerrainShading();
