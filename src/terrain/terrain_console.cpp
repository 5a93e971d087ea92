// The terrain console entries: names stored scrambled except "EnableAlphaTerrain".
#include "terrain/terrain_console.h"

#include "core/console_variables.h"
#include "core/file_system.h"
#include "platform/files.h"
#include "render/render_device.h"
#include "render/shader_effects.h"
#include "terrain/shader_terrain_path.h"
#include "terrain/water_simulation.h"

i32 ResourcePass = 0;
i32 WaterDebugView = 0;
i32 DrawRain = 1;
i32 DrawSnow = 1;
u32& WaterSimulation = terrainPathFlags[2];
i32 UnderwaterPass = 1;
i32 TerrainPasses = 1;
u32 FogBorderWidth = 8;
u32 DecalHeightOffset = 3;
float ViewDistanceMin = 40.0f;
float ViewDistanceMax = 80.0f;
u32 WaterDebugTexture = 8;
u32 BlendAlphaThreshold = 64;
u32 WaterTextureTiling = 8;
u32 UnderwaterDepthLimit = 80;
u32 WaterRestartSteps = 100;
i32 TerrainTextures = 1;
i32 MarkerOverlay = 1;
i32 EnableAlphaTerrain = 0;
i32 TerrainBump = 1;
u32 FogSmoothPasses = 0;

namespace {

// Values nothing reads, kept with their kinds, ranges and defaults.
i32 terrainUnreadSwitchA = 0;
i32 terrainUnreadSwitchB = 0;
i32 terrainUnreadSwitchC = 1;
float terrainUnreadValues[8] = {0.0f, 0.0f, 0.0f, 0.00001f, 0.5f, 0.5f, 0.2f, 140.2f};

i32 NextTechniqueOf(u32 slot) {
  SelectShaderEffect(slot);
  CurrentEffect().NextTechnique();
  return 1;
}
i32 CycleTerrainTechnique() { return NextTechniqueOf(kEffectBumpTerrain); }
i32 CycleWaterTechnique() { return NextTechniqueOf(kEffectWater); }
i32 CycleUnderwaterTechnique() { return NextTechniqueOf(kEffectUnderwaterTerrain); }

// The water commands act only while the simulation exists.
i32 RestartWaterClock() {
  if (WaterSimulationObject != nullptr) WaterSimulationObject->RestartClock();
  return 1;
}
i32 StopWaterDroplets() {
  if (WaterSimulationObject != nullptr) WaterSimulationObject->dropletChance = 0.0f;
  return 1;
}
// Written under the output folder, which the initial bitmaps are looked up in first.
i32 SaveWaterTargets() {
  if (WaterSimulationObject == nullptr) return 1;
  CNarrowString folder = FileSystem().GetOutputFolder();
  folder += "WaterResources";
  platform::CreateFolder(folder.Text());
  WaterSimulationObject->SaveTargetBitmap("WaterResources\\w_initial.bmp", 0);
  WaterSimulationObject->SaveTargetBitmap("WaterResources\\w_initial2.bmp", 2);
  return 1;
}

constexpr CConsoleVariableRow kTerrainEntries[] = {
    {"TerrainNextTechnique", CycleTerrainTechnique,
     "switches the terrain to its next drawing technique"},
    {"WaterNextTechnique", CycleWaterTechnique, "switches the water to its next drawing technique"},
    {"UnderwaterNextTechnique", CycleUnderwaterTechnique,
     "switches the underwater layer to its next drawing technique"},
    {"TerrainSwitchA", terrainUnreadSwitchA, "kept for settings files and scripts; read by nothing",
     0, 1},
    {"TerrainResourcePass", ResourcePass, "1 draws the terrain's resource pass", 0, 1},
    {"WaterDebugView", WaterDebugView, "1 shows the water's debug view", 0, 1},
    {"DrawRain", DrawRain, "1 draws the rain", 0, 1},
    {"DrawSnow", DrawSnow, "1 draws the snow", 0, 1},
    {"WaterSimulation", WaterSimulation, "1 runs the water's simulation", 0u, 1u},
    {"UnderwaterPass", UnderwaterPass, "1 draws the underwater pass", 0, 1},
    {"TerrainPasses", TerrainPasses, "1 draws the terrain's blended and bump passes", 0, 1},
    {"TerrainSwitchB", terrainUnreadSwitchB, "kept for settings files and scripts; read by nothing",
     0, 1},
    {"TerrainValue0", terrainUnreadValues[0],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue1", terrainUnreadValues[1],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue2", terrainUnreadValues[2],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue3", terrainUnreadValues[3],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue4", terrainUnreadValues[4],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue5", terrainUnreadValues[5],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue6", terrainUnreadValues[6],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainValue7", terrainUnreadValues[7],
     "kept for settings files and scripts; read by nothing"},
    {"FogBorderWidth", FogBorderWidth, "the fog of war's border width in cells, 0 to 255", 0u,
     255u},
    {"DecalHeightOffset", DecalHeightOffset,
     "how far decals and markers lie above the ground, in 1/256 cell", 0u, 255u},
    {"ViewDistanceMin", ViewDistanceMin, "the shortest view distance"},
    {"ViewDistanceMax", ViewDistanceMax, "the longest view distance"},
    {"WaterRestartClock", RestartWaterClock, "starts the water's clock again"},
    {"WaterStopDroplets", StopWaterDroplets, "stops new droplets falling on the water"},
    {"WaterSaveTargets", SaveWaterTargets,
     "saves the water's images into WaterResources of the output folder"},
    {"WaterDebugTexture", WaterDebugTexture, "the water texture the debug view shows, 0 to 255", 0u,
     255u},
    {"BlendAlphaThreshold", BlendAlphaThreshold,
     "the alpha below which blended terrain is not drawn, 0 to 255", 0u, 255u},
    // At least 1: it divides the water texture coordinates.
    {"WaterTextureTiling", WaterTextureTiling, "how often the water texture repeats, 1 to 255", 1u,
     255u},
    {"UnderwaterDepthLimit", UnderwaterDepthLimit,
     "the underwater depth limit in height units, 0 to 65535", 0u, 65535u},
    {"TerrainSwitchC", terrainUnreadSwitchC, "kept for settings files and scripts; read by nothing",
     0, 1},
    {"WaterRestartSteps", WaterRestartSteps,
     "the water's steps before its pattern starts again, 0 to 65535", 0u, 65535u},
    {"TerrainTextures", TerrainTextures, "1 draws the terrain with its textures"},
    {"MarkerOverlay", MarkerOverlay, "1 draws the cell markers' arrows"},
    {"EnableAlphaTerrain", EnableAlphaTerrain, "1 draws the terrain's alpha-blended layers"},
    {"TerrainBump", TerrainBump, "1 draws the terrain's bump mapping"},
    {"FogSmoothPasses", FogSmoothPasses, "the fog of war's smoothing passes, 0 to 20", 0u, 20u},
};
static_assert(std::size(kTerrainEntries) == kTerrainConsoleEntryCount);

}  // namespace

i32 RegisterTerrainConsoleEntries() { return RegisterConsoleVariables(kTerrainEntries); }
