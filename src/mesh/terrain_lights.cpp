// The terrain lights and effects slots and the lights' stand-in.
#include "mesh/terrain_lights.h"

#include "mesh/terrain_effects.h"

CServiceSlot<ITerrainLights> terrainLights("terrain lights");
CServiceSlot<ITerrainEffects> terrainEffects("terrain effects");

void ITerrainLights::CellLocalLight(i32, i32, float light[4]) {
  light[0] = light[1] = light[2] = 0.0f;
  light[3] = 1.0f;
}
