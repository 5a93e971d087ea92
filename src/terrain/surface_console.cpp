// The surface module's console entries, names stored scrambled.
#include "terrain/surface_console.h"

#include <cstdio>

#include "core/console_variables.h"
#include "terrain/render_options.h"
#include "terrain/terrain_display.h"
#include "terrain/tunnels.h"

// Declares the surface's console entries through one macro list that is expanded three times: for
// the shared variables, for the file's private ones, and for the table that
// RegisterSurfaceConsoleEntries hands to the console. One list keeps the storage and the table
// rows in step. The two colours are set by commands that parse text and store it only when enough
// numbers were read.
float SurfaceTintColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float SurfaceAmbientColor[3] = {0.3f, 0.3f, 0.3f};
i32 surfaceConsoleRegistered = 0;

// The surface's entries in their registration order: VARIABLE the globals other modules read,
// LOCAL the values only the console holds, ENTRY the commands and the storage kept elsewhere.
#define SURFACE_ENTRIES(VARIABLE, LOCAL, ENTRY)                                                   \
  LOCAL(i32, SurfaceSwitchA, 1, "kept for settings files and scripts; read by nothing", 0, 1)   \
  ENTRY("RenderOption0", RenderOptionFlag(0), "render option 0 (rain) on or off", 0, 1)         \
  ENTRY("RenderOption1", RenderOptionFlag(1), "render option 1 (snow) on or off", 0, 1)         \
  ENTRY("RenderOption2", RenderOptionFlag(2), "render option 2 on or off", 0, 1)                \
  ENTRY("RenderOption5", RenderOptionFlag(5), "render option 5 on or off", 0, 1)                \
  ENTRY("RenderOption7", RenderOptionFlag(7), "render option 7 on or off", 0, 1)                \
  ENTRY("RenderOption8", RenderOptionFlag(8), "render option 8 on or off", 0, 1)                \
  ENTRY("RenderOption6", RenderOptionFlag(6), "render option 6 on or off", 0, 1)                \
  LOCAL(i32, SurfaceSwitchB, 1, "kept for settings files and scripts; read by nothing", 0, 1)   \
  ENTRY("SurfaceTint", ConsoleSetSurfaceTint, "sets the surface tint: r,g,b[,a]")               \
  ENTRY("SurfaceAmbient", ConsoleSetSurfaceAmbient, "sets the surface's ambient colour: r,g,b") \
  ENTRY("RenderOption10", RenderOptionFlag(10), "render option 10 on or off", 0, 1)             \
  ENTRY("RenderOption12", RenderOptionFlag(12), "render option 12 on or off", 0, 1)             \
  LOCAL(float, SurfaceValueA, 4.0f, "kept for settings files and scripts; read by nothing",     \
        0.0f, 10.0f)                                                                            \
  LOCAL(float, SurfaceValueB, 0.0f, "kept for settings files and scripts; read by nothing")     \
  LOCAL(float, SurfaceValueC, 0.0f, "kept for settings files and scripts; read by nothing")     \
  LOCAL(float, SurfaceValueD, 0.0f, "kept for settings files and scripts; read by nothing")     \
  ENTRY("TerrainDisplayMode", terrainDisplayMode, "the terrain's display mode", 0,             \
        kTerrainDisplayModes - 1)                                                               \
  LOCAL(float, SurfaceValueE, 15.0f, "kept for settings files and scripts; read by nothing",    \
        0.0f, 1000.0f)                                                                          \
  ENTRY("SurfaceNothing", DoNothing, "does nothing")                                            \
  ENTRY("LoadTunnels", LoadTunnels, "loads the tunnels anew")                                   \
  VARIABLE(float, MinDrawDistance, 50.0f,                                                       \
           "the shortest distance the terrain is drawn to, 0 to 1000", 0.0f, 1000.0f)           \
  LOCAL(i32, SurfaceLevel, 10, "kept for settings files and scripts; read by nothing", 0, 10)   \
  LOCAL(i32, SurfaceSwitchD, 1, "kept for settings files and scripts; read by nothing", 0, 1)

// First expansion: only the VARIABLE rows get storage, outside the unnamed namespace so that other
// modules can link to them.
SURFACE_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)

namespace {

// Second expansion: the LOCAL rows get their storage inside the unnamed namespace, which keeps
// their names private to this file.
SURFACE_ENTRIES(ORVANTA_CONSOLE_NO_STORAGE, ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)

i32 DoNothing() { return 0; }

}  // namespace

// Parses into a local copy, so refused text leaves the old tint whole. Alpha starts at 1:
// "0.5,0.5,0.5" reads three numbers and gives an opaque tint, while "0.5,0.5" reads two and
// returns 0.
i32 ConsoleSetSurfaceTint(const char* text) {
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const int read = text != nullptr ? std::sscanf(text, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]) : 0;
  if (read != 3 && read != 4) return 0;
  for (int i = 0; i < 4; ++i) SurfaceTintColor[i] = c[i];
  return 1;
}

// Needs three numbers and ignores what follows them: "0.1,0.2,0.3,0.4" is accepted without its
// last value. On null or short text the colour stays as it was.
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
    SURFACE_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};
// The list has 24 rows; adding or removing one means changing the constant too, which the check on
// registration also compares against.
static_assert(std::size(kSurfaceEntries) == kSurfaceConsoleEntryCount);

}  // namespace

#undef SURFACE_ENTRIES

// Returns how many entries were added, but sets the registered flag only when that is the full
// count, so a partial registration leaves it 0.
i32 RegisterSurfaceConsoleEntries() {
  const i32 added = RegisterConsoleVariables(kSurfaceEntries);
  surfaceConsoleRegistered = added == kSurfaceConsoleEntryCount ? 1 : 0;
  return added;
}
