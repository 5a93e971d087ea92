// The terrain lights slot and its stand-in.
#include "mesh/terrain_lights.h"

CServiceSlot<ITerrainLights> terrainLights("terrain lights");

void ITerrainLights::CellLocalLight(i32, i32, float light[4]) {
  light[0] = light[1] = light[2] = 0.0f;
  light[3] = 1.0f;
}
