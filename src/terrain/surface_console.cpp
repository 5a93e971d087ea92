// The surface module's console entries, names stored scrambled.
#include "terrain/surface_console.h"

#include <cstdio>

#include "core/console_entry.h"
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

constexpr CScrambledConsoleName kSwitchA("SurfaceSwitchA");
constexpr CScrambledConsoleName kOption0("RenderOption0");
constexpr CScrambledConsoleName kOption1("RenderOption1");
constexpr CScrambledConsoleName kOption2("RenderOption2");
constexpr CScrambledConsoleName kOption5("RenderOption5");
constexpr CScrambledConsoleName kOption7("RenderOption7");
constexpr CScrambledConsoleName kOption8("RenderOption8");
constexpr CScrambledConsoleName kOption6("RenderOption6");
constexpr CScrambledConsoleName kSwitchB("SurfaceSwitchB");
constexpr CScrambledConsoleName kTint("SurfaceTint");
constexpr CScrambledConsoleName kAmbient("SurfaceAmbient");
constexpr CScrambledConsoleName kOption10("RenderOption10");
constexpr CScrambledConsoleName kOption12("RenderOption12");
constexpr CScrambledConsoleName kValueA("SurfaceValueA");
constexpr CScrambledConsoleName kValueB("SurfaceValueB");
constexpr CScrambledConsoleName kValueC("SurfaceValueC");
constexpr CScrambledConsoleName kValueD("SurfaceValueD");
constexpr CScrambledConsoleName kDisplayMode("TerrainDisplayMode");
constexpr CScrambledConsoleName kValueE("SurfaceValueE");
constexpr CScrambledConsoleName kNothing("SurfaceNothing");
constexpr CScrambledConsoleName kLoadTunnels("LoadTunnels");
constexpr CScrambledConsoleName kMinDrawDistance("MinDrawDistance");
constexpr CScrambledConsoleName kSwitchC("SurfaceLevel");
constexpr CScrambledConsoleName kSwitchD("SurfaceSwitchD");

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

i32 RegisterSurfaceConsoleEntries() {
  CConsoleEntry e[kSurfaceConsoleEntryCount];
  e[0].InitIntVariable(kSwitchA.text, surfaceUnreadSwitches[0]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[1].InitIntVariable(kOption0.text, RenderOptionFlag(0)).SetRange(0, 1)
      .SetDescription("render option 0 (rain) on or off");
  e[2].InitIntVariable(kOption1.text, RenderOptionFlag(1)).SetRange(0, 1)
      .SetDescription("render option 1 (snow) on or off");
  e[3].InitIntVariable(kOption2.text, RenderOptionFlag(2)).SetRange(0, 1)
      .SetDescription("render option 2 on or off");
  e[4].InitIntVariable(kOption5.text, RenderOptionFlag(5)).SetRange(0, 1)
      .SetDescription("render option 5 on or off");
  e[5].InitIntVariable(kOption7.text, RenderOptionFlag(7)).SetRange(0, 1)
      .SetDescription("render option 7 on or off");
  e[6].InitIntVariable(kOption8.text, RenderOptionFlag(8)).SetRange(0, 1)
      .SetDescription("render option 8 on or off");
  e[7].InitIntVariable(kOption6.text, RenderOptionFlag(6)).SetRange(0, 1)
      .SetDescription("render option 6 on or off");
  e[8].InitIntVariable(kSwitchB.text, surfaceUnreadSwitches[1]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[9].InitStringFunction(kTint.text, ConsoleSetSurfaceTint)
      .SetDescription("sets the surface tint: r,g,b[,a]");
  e[10].InitStringFunction(kAmbient.text, ConsoleSetSurfaceAmbient)
      .SetDescription("sets the surface's ambient colour: r,g,b");
  e[11].InitIntVariable(kOption10.text, RenderOptionFlag(10)).SetRange(0, 1)
      .SetDescription("render option 10 on or off");
  e[12].InitIntVariable(kOption12.text, RenderOptionFlag(12)).SetRange(0, 1)
      .SetDescription("render option 12 on or off");
  e[13].InitFloatVariable(kValueA.text, surfaceUnreadValues[0]).SetRange(0.0f, 10.0f)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[14].InitFloatVariable(kValueB.text, surfaceUnreadValues[1])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[15].InitFloatVariable(kValueC.text, surfaceUnreadValues[2])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[16].InitFloatVariable(kValueD.text, surfaceUnreadValues[3])
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[17].InitIntVariable(kDisplayMode.text, terrainDisplayMode).SetRange(0, kTerrainDisplayModes - 1)
      .SetDescription("the terrain's display mode");
  e[18].InitFloatVariable(kValueE.text, surfaceUnreadValues[4]).SetRange(0.0f, 1000.0f)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[19].InitFunction(kNothing.text, DoNothing)
      .SetDescription("does nothing");
  e[20].InitFunction(kLoadTunnels.text, LoadTunnels)
      .SetDescription("loads the tunnels anew");
  e[21].InitFloatVariable(kMinDrawDistance.text, MinDrawDistance).SetRange(0.0f, 1000.0f)
      .SetDescription("the shortest distance the terrain is drawn to, 0 to 1000");
  e[22].InitIntVariable(kSwitchC.text, surfaceUnreadSwitches[2]).SetRange(0, 10)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[23].InitIntVariable(kSwitchD.text, surfaceUnreadSwitches[3]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  const i32 added = RegisterConsoleEntries(e, kSurfaceConsoleEntryCount);
  surfaceConsoleRegistered = added == kSurfaceConsoleEntryCount ? 1 : 0;
  return added;
}
