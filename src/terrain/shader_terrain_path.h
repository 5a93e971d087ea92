// The shader render path's effect slots. Its entries are CTerrainX::InitShaderPath and
// DrawShaderPath (terrain_core.h), installed as ShaderTerrainPath; it keeps no state of its own.
//
// Each draw zeroes the terrain statistics and adds only triangles; a pass whose switch is off
// still empties its kind, whatever the flags; one whose flag is absent leaves its kind for the
// frame's other call. The Resource pass has no flag and runs in both calls.
#pragma once

#include "platform/types.h"

inline constexpr u32 kEffectBumpTerrain = 8;        // "bmp_terrain.sha": Terrain and Resource
inline constexpr u32 kEffectWater = 10;             // "water_effects.sha"
inline constexpr u32 kEffectOverlay = 11;           // "mappedTree_pv.sha": the decal overlays
inline constexpr u32 kEffectUnderwaterTerrain = 12; // "bmp_terrain_uw.sha"
inline constexpr u32 kEffectBlendedTerrain = 15;    // "bmp_terrain_A.sha"
