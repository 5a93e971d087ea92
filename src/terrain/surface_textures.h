// The level's surface textures: the tile texture of the terrain set, the water texture and
// the lava, tunnel and symbol textures, loaded together when a level's environment is read
// and held until the next load or shutdown.
#pragma once

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"
#include "render/texture_cache.h"

struct CSurfaceTextures {
  CRefPtr<CTexture> tiles;  // frames by the cell attribute's tile number
  CRefPtr<CTexture> water;
  CRefPtr<CTexture> lava;
  CRefPtr<CTexture> tunnelWall;
  CRefPtr<CTexture> tunnelFloor;
  CRefPtr<CTexture> tunnelForbidden;
  CRefPtr<CTexture> tunnelAllowed;
  CRefPtr<CTexture> symbols;
};
extern CSurfaceTextures SurfaceTextures;
// Textures other modules put in for the level; ReleaseSurfaceTextures empties the entries.
extern CRefPtrArray<CTexture> SurfaceTextureList;

// Empties the list, loads the tile texture by that name and the others by theirs (a missing
// file leaves its holder empty), then clamps the fog detail to what the device can do. 1.
i32 LoadSurfaceTextures(const char* tileTextureName);
// Releases every entry of the list; the list keeps its length.
void ReleaseSurfaceTextures();
// The start-up defaults of the fog detail and render options. 1.
i32 InitSurfaceDefaults();
// Releases every surface texture and empties the list.
void FreeSurfaceData();
