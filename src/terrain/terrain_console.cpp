// The terrain console entries: names stored scrambled except "EnableAlphaTerrain".
#include "terrain/terrain_console.h"

#include "core/console_variables.h"
#include "core/file_system.h"
#include "platform/files.h"
#include "render/render_device.h"
#include "render/shader_effects.h"
#include "terrain/shader_terrain_path.h"
#include "terrain/water_simulation.h"

// Defines the terrain's console variables and commands from one macro table, so that name,
// storage, help text and range cannot drift apart. TERRAIN_ENTRIES is expanded three times: for
// the globals other modules link to, for the values private to this code, and for the rows that
// RegisterTerrainConsoleEntries hands to the console. The commands between the last two expansions
// act on the shader effects or on the shared WaterSimulationObject, and return 1 even when there
// is no simulation to act on.
constexpr const char* kUnread = "kept for settings files and scripts; read by nothing";

// The terrain's entries in their registration order: VARIABLE the globals other modules read,
// LOCAL the values only the console holds, ENTRY the commands and the storage kept elsewhere.
#define TERRAIN_ENTRIES(VARIABLE, LOCAL, ENTRY)                                                  \
  ENTRY("TerrainNextTechnique", CycleTerrainTechnique,                                          \
        "switches the terrain to its next drawing technique")                                   \
  ENTRY("WaterNextTechnique", CycleWaterTechnique,                                              \
        "switches the water to its next drawing technique")                                     \
  ENTRY("UnderwaterNextTechnique", CycleUnderwaterTechnique,                                    \
        "switches the underwater layer to its next drawing technique")                          \
  LOCAL(i32, TerrainSwitchA, 0, kUnread, 0, 1)                                                   \
  ENTRY("TerrainResourcePass", ResourcePass, "1 draws the terrain's resource pass", 0, 1)       \
  VARIABLE(i32, WaterDebugView, 0, "1 shows the water's debug view", 0, 1)                       \
  VARIABLE(i32, DrawRain, 1, "1 draws the rain", 0, 1)                                           \
  VARIABLE(i32, DrawSnow, 1, "1 draws the snow", 0, 1)                                           \
  ENTRY("WaterSimulation", WaterSimulation, "1 runs the water's simulation", 0u, 1u)            \
  VARIABLE(i32, UnderwaterPass, 1, "1 draws the underwater pass", 0, 1)                          \
  VARIABLE(i32, TerrainPasses, 1, "1 draws the terrain's blended and bump passes", 0, 1)         \
  LOCAL(i32, TerrainSwitchB, 0, kUnread, 0, 1)                                                   \
  LOCAL(float, TerrainValue0, 0.0f, kUnread)                                                     \
  LOCAL(float, TerrainValue1, 0.0f, kUnread)                                                     \
  LOCAL(float, TerrainValue2, 0.0f, kUnread)                                                     \
  LOCAL(float, TerrainValue3, 0.00001f, kUnread)                                                 \
  LOCAL(float, TerrainValue4, 0.5f, kUnread)                                                     \
  LOCAL(float, TerrainValue5, 0.5f, kUnread)                                                     \
  LOCAL(float, TerrainValue6, 0.2f, kUnread)                                                     \
  LOCAL(float, TerrainValue7, 140.2f, kUnread)                                                   \
  VARIABLE(u32, FogBorderWidth, 8, "the fog of war's border width in cells, 0 to 255", 0u, 255u) \
  VARIABLE(u32, DecalHeightOffset, 3,                                                            \
           "how far decals and markers lie above the ground, in 1/256 cell", 0u, 255u)           \
  VARIABLE(float, ViewDistanceMin, 40.0f, "the shortest view distance")                          \
  VARIABLE(float, ViewDistanceMax, 80.0f, "the longest view distance")                           \
  ENTRY("WaterRestartClock", RestartWaterClock, "starts the water's clock again")               \
  ENTRY("WaterStopDroplets", StopWaterDroplets, "stops new droplets falling on the water")      \
  ENTRY("WaterSaveTargets", SaveWaterTargets,                                                   \
        "saves the water's images into WaterResources of the output folder")                    \
  VARIABLE(u32, WaterDebugTexture, 8, "the water texture the debug view shows, 0 to 255", 0u,    \
           255u)                                                                                 \
  VARIABLE(u32, BlendAlphaThreshold, 64,                                                         \
           "the alpha below which blended terrain is not drawn, 0 to 255", 0u, 255u)             \
  /* At least 1: it divides the water texture coordinates. */                                    \
  VARIABLE(u32, WaterTextureTiling, 8, "how often the water texture repeats, 1 to 255", 1u,      \
           255u)                                                                                 \
  VARIABLE(u32, UnderwaterDepthLimit, 80,                                                        \
           "the underwater depth limit in height units, 0 to 65535", 0u, 65535u)                 \
  LOCAL(i32, TerrainSwitchC, 1, kUnread, 0, 1)                                                   \
  VARIABLE(u32, WaterRestartSteps, 100,                                                          \
           "the water's steps before its pattern starts again, 0 to 65535", 0u, 65535u)          \
  VARIABLE(i32, TerrainTextures, 1, "1 draws the terrain with its textures")                     \
  VARIABLE(i32, MarkerOverlay, 1, "1 draws the cell markers' arrows")                            \
  VARIABLE(i32, EnableAlphaTerrain, 0, "1 draws the terrain's alpha-blended layers")             \
  VARIABLE(i32, TerrainBump, 1, "1 draws the terrain's bump mapping")                            \
  VARIABLE(u32, FogSmoothPasses, 0, "the fog of war's smoothing passes, 0 to 20", 0u, 20u)

// ENTRY rows get no storage from the table, so what they name must be defined by hand before
// kTerrainEntries uses it. The pass starts switched off.
i32 ResourcePass = 0;
// An alias, not a copy: setting the console variable writes the path flag itself, and
// CTerrainX::Draw sees it at the next water draw. Draw also needs the simulation object, which
// CTerrainX::Startup makes only if the flag is already nonzero by then.
u32& WaterSimulation = terrainPathFlags[2];
// Only the VARIABLE rows yield definitions here. This expansion has to stay outside the unnamed
// namespace, or the extern declarations in the header would have nothing to link to.
TERRAIN_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)

namespace {

// The LOCAL rows get their storage here, with internal linkage, so no other source file can come
// to depend on them.
TERRAIN_ENTRIES(ORVANTA_CONSOLE_NO_STORAGE, ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)

i32 NextTechniqueOf(u32 slot) {
  // The selection has to come first, because CurrentEffect works on whichever effect was selected
  // last. The slot is not put back afterwards, so code that runs later must select its own effect.
  SelectShaderEffect(slot);
  CurrentEffect().NextTechnique();
  return 1;
}
// The three wrappers exist because a command row takes a function without arguments; each one
// fixes the effect slot.
i32 CycleTerrainTechnique() { return NextTechniqueOf(kEffectBumpTerrain); }
i32 CycleWaterTechnique() { return NextTechniqueOf(kEffectWater); }
i32 CycleUnderwaterTechnique() { return NextTechniqueOf(kEffectUnderwaterTerrain); }

// The water commands act only while the simulation exists.
i32 RestartWaterClock() {
  if (WaterSimulationObject != nullptr) WaterSimulationObject->RestartClock();
  return 1;
}
i32 StopWaterDroplets() {
  // Only the chance is changed; the clock and the water's images are left as they are.
  if (WaterSimulationObject != nullptr) WaterSimulationObject->dropletChance = 0.0f;
  return 1;
}
// Written under the output folder, which the initial bitmaps are looked up in first.
i32 SaveWaterTargets() {
  // Leaves before the folder is made, so a call without a simulation touches nothing on disk.
  if (WaterSimulationObject == nullptr) return 1;
  CNarrowString folder = FileSystem().GetOutputFolder();
  // Joined without a separator, so the output folder's text must already end in one for this to
  // name a subfolder.
  folder += "WaterResources";
  platform::CreateFolder(folder.Text());
  // CreateFolder is given the full path, while these names start below the output folder. The
  // folder must exist before the first bitmap is written.
  WaterSimulationObject->SaveTargetBitmap("WaterResources\\w_initial.bmp", 0);
  WaterSimulationObject->SaveTargetBitmap("WaterResources\\w_initial2.bmp", 2);
  return 1;
}

// VARIABLE and LOCAL share one row macro, since both have storage of their own name and type. The
// order of the rows is the order of registration.
constexpr CConsoleVariableRow kTerrainEntries[] = {
    TERRAIN_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};
// Adding or removing a row stops the build until the count in the header is changed to match. At
// present 19 VARIABLE, 11 LOCAL and 8 ENTRY rows make 38.
static_assert(std::size(kTerrainEntries) == kTerrainConsoleEntryCount);

}  // namespace

#undef TERRAIN_ENTRIES

// Compare the result with kTerrainConsoleEntryCount to see whether all rows went in. A result of 5
// would mean that the sixth name, WaterDebugView, was taken and that the rows after it are absent
// too.
i32 RegisterTerrainConsoleEntries() { return RegisterConsoleVariables(kTerrainEntries); }
