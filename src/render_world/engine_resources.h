// The engine's resources for the whole run: the render engine started on the display, the
// fixed textures and status meshes of the frame and its passes, the empty player banner
// texture and the start values of the render switches; and their release at the stop.
// Main thread only.
#pragma once

#include "core/base_objects.h"
#include "mesh/mesh_cache.h"
#include "platform/types.h"
#include "platform/window.h"
#include "render/texture_cache.h"

using CTextureRef = CRefPtr<CTexture>;

inline constexpr i32 kStatusMeshCount = 5;
// "Noise", "Scream", "Disable", "DisableBuilding", "NoPower".
extern const char* const kStatusMeshNames[kStatusMeshCount];
extern CMeshRef StatusMeshes[kStatusMeshCount];
// The markers over an object that is heard or screams.
inline constexpr i32 kNoiseStatusMesh = 0;
inline constexpr i32 kScreamStatusMesh = 1;

extern CTextureRef SideColorDebugTexture;
extern CTextureRef SideColorTexture;
extern CTextureRef SideColorBTexture;
extern CTextureRef LeaderTexture;
extern CTextureRef SelectionTexture;
extern CTextureRef UnitTypeTexture;
extern CTextureRef TreeShadowTexture;

// The camera settings, then the render engine; 0 when the engine does not start, and then
// nothing is loaded. Each resource replaces and releases what its global held; one that
// cannot be loaded stays null.
i32 LoadEngineResources(i32 deviceIndex, platform::WindowHandle window);
// Releases every resource and stops the render engine with flag.
void StopEngineResources(i32 flag);

// Serves renderEngine's start and stop with the two above, unless a recorder of the shell's
// tests, which calls them itself, serves it already.
void RegisterEngineResourceServices();
