// The surface module's console entries, names stored scrambled.
#include "terrain/surface_console.h"

#include <cstdio>

#include "core/console_variables.h"
#include "terrain/render_options.h"
#include "terrain/terrain_display.h"
#include "terrain/tunnels.h"

float SurfaceTintColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float SurfaceAmbientColor[3] = {0.3f, 0.3f, 0.3f};
float MinDrawDistance = 50.0f;
i32 surfaceConsoleRegistered = 0;

namespace {

i32 surfaceUnreadSwitches[4] = {1, 1, 10, 1};
float surfaceUnreadValues[5] = {4.0f, 0.0f, 0.0f, 0.0f, 15.0f};

i32 DoNothing() { return 0; }

}  // namespace

i32 ConsoleSetSurfaceTint(const char* text) {
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const int read = text != nullptr ? std::sscanf(text, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]) : 0;
  if (read != 3 && read != 4) return 0;
  for (int i = 0; i < 4; ++i) SurfaceTintColor[i] = c[i];
  return 1;
}

i32 ConsoleSetSurfaceAmbient(const char* text) {
  float c[3] = {};
  if (text == nullptr || std::sscanf(text, "%f,%f,%f", &c[0], &c[1], &c[2]) != 3) return 0;
  for (int i = 0; i < 3; ++i) SurfaceAmbientColor[i] = c[i];
  return 1;
}

namespace {

// The render options' flags are reached through their accessor, so the table is filled when the
// program starts rather than at compile time.
const CConsoleVariableRow kSurfaceEntries[] = {
    {"SurfaceSwitchA", surfaceUnreadSwitches[0],
     "kept for settings files and scripts; read by nothing", 0, 1},
    {"RenderOption0", RenderOptionFlag(0), "render option 0 (rain) on or off", 0, 1},
    {"RenderOption1", RenderOptionFlag(1), "render option 1 (snow) on or off", 0, 1},
    {"RenderOption2", RenderOptionFlag(2), "render option 2 on or off", 0, 1},
    {"RenderOption5", RenderOptionFlag(5), "render option 5 on or off", 0, 1},
    {"RenderOption7", RenderOptionFlag(7), "render option 7 on or off", 0, 1},
    {"RenderOption8", RenderOptionFlag(8), "render option 8 on or off", 0, 1},
    {"RenderOption6", RenderOptionFlag(6), "render option 6 on or off", 0, 1},
    {"SurfaceSwitchB", surfaceUnreadSwitches[1],
     "kept for settings files and scripts; read by nothing", 0, 1},
    {"SurfaceTint", ConsoleSetSurfaceTint, "sets the surface tint: r,g,b[,a]"},
    {"SurfaceAmbient", ConsoleSetSurfaceAmbient, "sets the surface's ambient colour: r,g,b"},
    {"RenderOption10", RenderOptionFlag(10), "render option 10 on or off", 0, 1},
    {"RenderOption12", RenderOptionFlag(12), "render option 12 on or off", 0, 1},
    {"SurfaceValueA", surfaceUnreadValues[0],
     "kept for settings files and scripts; read by nothing", 0.0f, 10.0f},
    {"SurfaceValueB", surfaceUnreadValues[1],
     "kept for settings files and scripts; read by nothing"},
    {"SurfaceValueC", surfaceUnreadValues[2],
     "kept for settings files and scripts; read by nothing"},
    {"SurfaceValueD", surfaceUnreadValues[3],
     "kept for settings files and scripts; read by nothing"},
    {"TerrainDisplayMode", terrainDisplayMode, "the terrain's display mode", 0,
     kTerrainDisplayModes - 1},
    {"SurfaceValueE", surfaceUnreadValues[4],
     "kept for settings files and scripts; read by nothing", 0.0f, 1000.0f},
    {"SurfaceNothing", DoNothing, "does nothing"},
    {"LoadTunnels", LoadTunnels, "loads the tunnels anew"},
    {"MinDrawDistance", MinDrawDistance, "the shortest distance the terrain is drawn to, 0 to 1000",
     0.0f, 1000.0f},
    {"SurfaceLevel", surfaceUnreadSwitches[2],
     "kept for settings files and scripts; read by nothing", 0, 10},
    {"SurfaceSwitchD", surfaceUnreadSwitches[3],
     "kept for settings files and scripts; read by nothing", 0, 1},
};
static_assert(std::size(kSurfaceEntries) == kSurfaceConsoleEntryCount);

}  // namespace

i32 RegisterSurfaceConsoleEntries() {
  const i32 added = RegisterConsoleVariables(kSurfaceEntries);
  surfaceConsoleRegistered = added == kSurfaceConsoleEntryCount ? 1 : 0;
  return added;
}
