// The terrain console entries: names stored scrambled except "EnableAlphaTerrain".
#include "terrain/terrain_console.h"

#include "core/console_entry.h"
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

constexpr CScrambledConsoleName kCycleTerrain("TerrainNextTechnique");
constexpr CScrambledConsoleName kCycleWater("WaterNextTechnique");
constexpr CScrambledConsoleName kCycleUnderwater("UnderwaterNextTechnique");
constexpr CScrambledConsoleName kUnreadA("TerrainSwitchA");
constexpr CScrambledConsoleName kResourcePass("TerrainResourcePass");
constexpr CScrambledConsoleName kWaterDebugView("WaterDebugView");
constexpr CScrambledConsoleName kDrawRain("DrawRain");
constexpr CScrambledConsoleName kDrawSnow("DrawSnow");
constexpr CScrambledConsoleName kWaterSimulation("WaterSimulation");
constexpr CScrambledConsoleName kUnderwaterPass("UnderwaterPass");
constexpr CScrambledConsoleName kTerrainPasses("TerrainPasses");
constexpr CScrambledConsoleName kUnreadB("TerrainSwitchB");
constexpr CScrambledConsoleName kUnreadValue0("TerrainValue0");
constexpr CScrambledConsoleName kUnreadValue1("TerrainValue1");
constexpr CScrambledConsoleName kUnreadValue2("TerrainValue2");
constexpr CScrambledConsoleName kUnreadValue3("TerrainValue3");
constexpr CScrambledConsoleName kUnreadValue4("TerrainValue4");
constexpr CScrambledConsoleName kUnreadValue5("TerrainValue5");
constexpr CScrambledConsoleName kUnreadValue6("TerrainValue6");
constexpr CScrambledConsoleName kUnreadValue7("TerrainValue7");
constexpr CScrambledConsoleName kFogBorderWidth("FogBorderWidth");
constexpr CScrambledConsoleName kDecalHeightOffset("DecalHeightOffset");
constexpr CScrambledConsoleName kViewDistanceMin("ViewDistanceMin");
constexpr CScrambledConsoleName kViewDistanceMax("ViewDistanceMax");
constexpr CScrambledConsoleName kRestartWaterClock("WaterRestartClock");
constexpr CScrambledConsoleName kStopWaterDroplets("WaterStopDroplets");
constexpr CScrambledConsoleName kSaveWaterTargets("WaterSaveTargets");
constexpr CScrambledConsoleName kWaterDebugTexture("WaterDebugTexture");
constexpr CScrambledConsoleName kBlendAlphaThreshold("BlendAlphaThreshold");
constexpr CScrambledConsoleName kWaterTextureTiling("WaterTextureTiling");
constexpr CScrambledConsoleName kUnderwaterDepthLimit("UnderwaterDepthLimit");
constexpr CScrambledConsoleName kUnreadC("TerrainSwitchC");
constexpr CScrambledConsoleName kWaterRestartSteps("WaterRestartSteps");
constexpr CScrambledConsoleName kTerrainTextures("TerrainTextures");
constexpr CScrambledConsoleName kMarkerOverlay("MarkerOverlay");
constexpr CScrambledConsoleName kTerrainBump("TerrainBump");
constexpr CScrambledConsoleName kFogSmoothPasses("FogSmoothPasses");

}  // namespace

i32 RegisterTerrainConsoleEntries() {
  CConsoleEntry e[kTerrainConsoleEntryCount];
  e[0].InitFunction(kCycleTerrain.text, CycleTerrainTechnique)
      .SetDescription("switches the terrain to its next drawing technique");
  e[1].InitFunction(kCycleWater.text, CycleWaterTechnique)
      .SetDescription("switches the water to its next drawing technique");
  e[2].InitFunction(kCycleUnderwater.text, CycleUnderwaterTechnique)
      .SetDescription("switches the underwater layer to its next drawing technique");
  e[3].InitIntVariable(kUnreadA.text, terrainUnreadSwitchA).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[4].InitIntVariable(kResourcePass.text, ResourcePass).SetRange(0, 1)
      .SetDescription("1 draws the terrain's resource pass");
  e[5].InitIntVariable(kWaterDebugView.text, WaterDebugView).SetRange(0, 1)
      .SetDescription("1 shows the water's debug view");
  e[6].InitIntVariable(kDrawRain.text, DrawRain).SetRange(0, 1)
      .SetDescription("1 draws the rain");
  e[7].InitIntVariable(kDrawSnow.text, DrawSnow).SetRange(0, 1)
      .SetDescription("1 draws the snow");
  e[8].InitDwordVariable(kWaterSimulation.text, WaterSimulation).SetRange(0u, 1u)
      .SetDescription("1 runs the water's simulation");
  e[9].InitIntVariable(kUnderwaterPass.text, UnderwaterPass).SetRange(0, 1)
      .SetDescription("1 draws the underwater pass");
  e[10].InitIntVariable(kTerrainPasses.text, TerrainPasses).SetRange(0, 1)
      .SetDescription("1 draws the terrain's blended and bump passes");
  e[11].InitIntVariable(kUnreadB.text, terrainUnreadSwitchB).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[12].InitFloatVariable(kUnreadValue0.text, terrainUnreadValues[0])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[13].InitFloatVariable(kUnreadValue1.text, terrainUnreadValues[1])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[14].InitFloatVariable(kUnreadValue2.text, terrainUnreadValues[2])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[15].InitFloatVariable(kUnreadValue3.text, terrainUnreadValues[3])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[16].InitFloatVariable(kUnreadValue4.text, terrainUnreadValues[4])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[17].InitFloatVariable(kUnreadValue5.text, terrainUnreadValues[5])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[18].InitFloatVariable(kUnreadValue6.text, terrainUnreadValues[6])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[19].InitFloatVariable(kUnreadValue7.text, terrainUnreadValues[7])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[20].InitDwordVariable(kFogBorderWidth.text, FogBorderWidth).SetRange(0u, 255u)
      .SetDescription("the fog of war's border width in cells, 0 to 255");
  e[21].InitDwordVariable(kDecalHeightOffset.text, DecalHeightOffset).SetRange(0u, 255u)
      .SetDescription("how far decals and markers lie above the ground, in 1/256 cell");
  e[22].InitFloatVariable(kViewDistanceMin.text, ViewDistanceMin)
      .SetDescription("the shortest view distance");
  e[23].InitFloatVariable(kViewDistanceMax.text, ViewDistanceMax)
      .SetDescription("the longest view distance");
  e[24].InitFunction(kRestartWaterClock.text, RestartWaterClock)
      .SetDescription("starts the water's clock again");
  e[25].InitFunction(kStopWaterDroplets.text, StopWaterDroplets)
      .SetDescription("stops new droplets falling on the water");
  e[26].InitFunction(kSaveWaterTargets.text, SaveWaterTargets)
      .SetDescription("saves the water's images into WaterResources of the output folder");
  e[27].InitDwordVariable(kWaterDebugTexture.text, WaterDebugTexture).SetRange(0u, 255u)
      .SetDescription("the water texture the debug view shows, 0 to 255");
  e[28].InitDwordVariable(kBlendAlphaThreshold.text, BlendAlphaThreshold).SetRange(0u, 255u)
      .SetDescription("the alpha below which blended terrain is not drawn, 0 to 255");
  // At least 1: it divides the water texture coordinates.
  e[29].InitDwordVariable(kWaterTextureTiling.text, WaterTextureTiling).SetRange(1u, 255u)
      .SetDescription("how often the water texture repeats, 1 to 255");
  e[30].InitDwordVariable(kUnderwaterDepthLimit.text, UnderwaterDepthLimit).SetRange(0u, 65535u)
      .SetDescription("the underwater depth limit in height units, 0 to 65535");
  e[31].InitIntVariable(kUnreadC.text, terrainUnreadSwitchC).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[32].InitDwordVariable(kWaterRestartSteps.text, WaterRestartSteps).SetRange(0u, 65535u)
      .SetDescription("the water's steps before its pattern starts again, 0 to 65535");
  e[33].InitIntVariable(kTerrainTextures.text, TerrainTextures)
      .SetDescription("1 draws the terrain with its textures");
  e[34].InitIntVariable(kMarkerOverlay.text, MarkerOverlay)
      .SetDescription("1 draws the cell markers' arrows");
  e[35].InitIntVariable("EnableAlphaTerrain", EnableAlphaTerrain)
      .SetDescription("1 draws the terrain's alpha-blended layers");
  e[36].InitIntVariable(kTerrainBump.text, TerrainBump)
      .SetDescription("1 draws the terrain's bump mapping");
  e[37].InitDwordVariable(kFogSmoothPasses.text, FogSmoothPasses).SetRange(0u, 20u)
      .SetDescription("the fog of war's smoothing passes, 0 to 20");
  return RegisterConsoleEntries(e, kTerrainConsoleEntryCount);
}
