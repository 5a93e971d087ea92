// The 42 console entries of the frame and its passes: switches, counters and debug commands,
// registered in their fixed order, and the handlers of the commands. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "render_world/engine_resources.h"

inline constexpr i32 kEngineCoreConsoleEntryCount = 42;

// The texture ShowTextureRect shows each frame over its rectangle (left, top, right, bottom).
extern CTextureRef DebugTexture;
extern i32 DebugTextureRect[4];
// The texture ShowTexture shows each frame; empty: none.
extern CNarrowString ShowTextureName;

// Registration stops at the first entry refused; the count registered.
i32 RegisterEngineCoreConsoleEntries();

i32 ShowLogos();
// "name left, top, right, bottom": 1 with the texture shown when the file system knows the
// name; else 0 and no texture shown.
i32 ShowTextureRect(const char* text);
void ShowTexture(const char* name);
// Releases the status meshes and the preloaded list, then loads the meshes again by name.
void ReloadStatusMeshes();
