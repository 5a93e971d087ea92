// The terrain lights and effects slots and the lights' stand-in.
#include "mesh/terrain_lights.h"

#include <cmath>

#include "mesh/terrain_effects.h"

CServiceSlot<ITerrainLights> terrainLights("terrain lights");
CServiceSlot<ITerrainEffects> terrainEffects("terrain effects");

void ITerrainLights::CellLocalLight(i32, i32, float light[4]) {
  light[0] = light[1] = light[2] = 0.0f;
  light[3] = 1.0f;
}

void CellLightUnder(float x, float y, float light[4]) {
  // Past this a float has no fraction and may not fit a cell number: such a point is off the map.
  constexpr float kLargest = 1 << 20;
  const auto cell = [](float v) { return std::fabs(v) < kLargest ? i32(v) : -1; };
  light[0] = light[1] = light[2] = 0.0f;
  light[3] = 1.0f;
  terrainLights->CellLocalLight(cell(x) * 256, cell(y) * 256, light);
}
