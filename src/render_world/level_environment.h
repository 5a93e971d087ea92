// The level environment: the keyframe lists of a terrain set's ".col" file, its fog type, sky
// mesh and sun light angle, the reader that the terrain-set loader calls, and the reload.
#pragma once

#include "core/strings.h"
#include "mesh/mesh_cache.h"
#include "platform/types.h"
#include "render_world/keyed_lists.h"

struct CEnvironmentLists {
  CKeyedList<3> ambients;
  CKeyedList<5> diffuses;  // azimuth, elevation (1/255 of 6.28), r, g, b
  CKeyedList<3> fogColors;
  CKeyedList<3> waterFogColors;
  CKeyedList<3> skyColors;
  CKeyedList<3> treeColors;
  CKeyedList<4> rainDropColors;
  CKeyedList<4> rainDropEndColors;
  CKeyedList<3> specularBrightness;
  CKeyedList<4> snowflakeColors;
  CKeyedList<4> snowflakeEndColors;
  CKeyedList<3> fogParameters;  // scale, exponent, offset
  CKeyedList<3> waterFogParameters;
};
extern CEnvironmentLists environmentLists;

extern CNarrowString SkyMeshName;
extern CMeshRef SkyMesh;
extern i32 SunLightAngle;  // 43

// textureFileName is "Terrains\<set>.tex"; the environment is the ".col" beside it. Loads the
// set's textures, resets the fog, reads what the file holds and has every mesh resolve its
// textures again, also when the file is missing. 1.
i32 ReadLevelEnvironment(const char* textureFileName);
// Reads the lists of the current terrain set's file again, sky and tree colours kept. 1.
i32 ReloadLevelEnvironment();
// Empties every list and puts the other values back to their start.
void ResetLevelEnvironment();

// Serves terrainEnvironment, the render engine's start and stop, and the interface's meshes.
void RegisterRenderWorldServices();
