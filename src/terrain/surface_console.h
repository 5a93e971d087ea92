// The console entries of the surface and render-option module: the option flags, two colour
// commands, the tunnels command and values that the shell's named parameters write.
#pragma once

#include "platform/types.h"

inline constexpr i32 kSurfaceConsoleEntryCount = 24;

extern float SurfaceTintColor[4];     // command 10: r, g, b, a
extern float SurfaceAmbientColor[3];  // command 11; the shell's named-parameter command too
extern float MinDrawDistance;         // the shell's "MinDrawDistance" parameter
extern i32 surfaceConsoleRegistered;  // 1 when all 24 were added

// "%f,%f,%f,%f" (a 1.0 when only three are given): 1, else 0 with the colour unchanged.
i32 ConsoleSetSurfaceTint(const char* text);
// "%f,%f,%f": 1, else 0 with the colour unchanged.
i32 ConsoleSetSurfaceAmbient(const char* text);

// The 24 entries in order; stops at the first name already registered. The count registered.
i32 RegisterSurfaceConsoleEntries();
