// The mesh cache's list of preloaded meshes and the light textures: the least the shell
// needs until meshes are loaded.
#pragma once

#include "core/types.h"

class CMesh {
 public:
  // Releases every mesh of the preloaded-mesh list and empties it.
  static void ReleaseMeshList();
  static i32 GetPreloadedCount();
};

// Loaded once at start-up, released at shutdown.
void PreloadLightTextures();
void ReleaseLightTextures();
bool AreLightTexturesLoaded();
