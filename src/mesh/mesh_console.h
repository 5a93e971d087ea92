// The mesh module's console variables and its reload command.
#pragma once

#include "platform/types.h"

extern float flareDepthFactor;           // "FlareDepthFactor": 0..1, 0.1 at start
extern float headLightProjectionFactor;  // "HeadLightProjectionFactor": 0..10, 1.5
extern float headLightConeColorFactor;   // "HeadLightConeColorFactor": 0..1, 0.5
extern float omniProjectionFactor;       // "OmniProjectionFactor": 0..10, 1.0
extern float flareColorFactor;           // "FlareColorFactor": 0..1, 1.0
// "PreloadMeshes": 0..1, 1 at start; non-zero puts every mesh CMesh::LoadFile builds into
// PreloadedMeshList.
extern i32 preloadMeshes;
// Set when every entry was registered.
extern i32 meshConsoleRegistered;

// Registers the entries in order, stopping at the first refused; the count registered.
i32 RegisterMeshConsoleEntries();
