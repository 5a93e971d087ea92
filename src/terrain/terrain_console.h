// The terrain renderer's switches and tuning values as console variables, and its developer
// commands. The other terrain modules read the variables where they use them.
#pragma once

#include "platform/types.h"

extern i32 ResourcePass;
extern i32 WaterDebugView;
extern i32 DrawRain;
extern i32 DrawSnow;
// The third of the render path flags that device creation writes: 0 for the fixed-function
// path, else 1.
extern u32& WaterSimulation;
extern i32 UnderwaterPass;
extern i32 TerrainPasses;
extern u32 FogBorderWidth;     // cells
extern u32 DecalHeightOffset;  // 1/256 cell
extern float ViewDistanceMin;
extern float ViewDistanceMax;
extern u32 WaterDebugTexture;
extern u32 BlendAlphaThreshold;
extern u32 WaterTextureTiling;    // cells per repeat, 1..255
extern u32 UnderwaterDepthLimit;  // height units
extern u32 WaterRestartSteps;
extern i32 TerrainTextures;
extern i32 MarkerOverlay;
extern i32 EnableAlphaTerrain;
extern i32 TerrainBump;
extern u32 FogSmoothPasses;  // 0..20

inline constexpr i32 kTerrainConsoleEntryCount = 38;

// The 38 entries in order; stops at the first name already registered. The count registered.
i32 RegisterTerrainConsoleEntries();
