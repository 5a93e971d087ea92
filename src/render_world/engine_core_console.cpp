// The frame's console entries in registration order, and their command handlers.
#include "render_world/engine_core_console.h"

#include <cstdio>

#include "core/console_entry.h"
#include "core/file_system.h"
#include "mesh/mesh_cache.h"
#include "render_world/day_cycle.h"
#include "render_world/engine_switches.h"
#include "render_world/level_environment.h"
#include "render_world/light_sets.h"
#include "render_world/screen_overlays.h"

CTextureRef DebugTexture;
i32 DebugTextureRect[4] = {};
CNarrowString ShowTextureName;

namespace {

i32 LoadLightsCommand(const char* name) { return LoadEnvironmentLights(name); }
i32 ReloadEnvironmentCommand() { return ReloadLevelEnvironment(); }

}  // namespace

i32 ShowLogos() {
  LogoCounter = 255;
  return 1;
}

i32 ShowTextureRect(const char* text) {
  char name[kConsoleNameSize] = {};
  i32 rect[4] = {};
  const i32 read = text ? std::sscanf(text, "%259s %d, %d, %d, %d", name, &rect[0], &rect[1], &rect[2], &rect[3]) : 0;
  for (i32 i = 0; i < 4; ++i) DebugTextureRect[i] = rect[i];
  if (read >= 5 && FileSystem().GetFileStamp(name) != 0) {
    DebugTexture.Attach(CTexture::GetByName(name, 1, nullptr));
    return 1;
  }
  DebugTexture.Release();
  return 0;
}

void ShowTexture(const char* name) { ShowTextureName = name ? name : ""; }

void ReloadStatusMeshes() {
  CNarrowString names[kStatusMeshCount];
  for (i32 i = 0; i < kStatusMeshCount; ++i) {
    names[i] = kStatusMeshNames[i];
    StatusMeshes[i].Release();
  }
  preloadedMeshes->ReleaseMeshList();
  for (i32 i = 0; i < kStatusMeshCount; ++i) StatusMeshes[i].Attach(CMesh::GetByName(names[i].Text(), -1));
}

i32 RegisterEngineCoreConsoleEntries() {
  CConsoleEntry e[kEngineCoreConsoleEntryCount];
  e[0].InitFunction("ShowLogos", ShowLogos)
      .SetDescription("shows the logos again");
  e[1].InitStringFunction("ShowTextureRect", ShowTextureRect)
      .SetDescription("draws a texture file over the frame: name x, y, w, h");
  e[2].InitIntVariable("FastDayCycle", FastDayCycle).SetRange(0, 1)
      .SetDescription("1 runs the day's light cycle fast");
  e[3].InitIntVariable("DrawSilhouetteShadows", DrawSilhouetteShadows).SetRange(0, 1)
      .SetDescription("1 draws the objects' silhouette shadows");
  e[4].InitIntVariable("ShowHealthBars", ShowHealthBars).SetRange(0, 1)
      .SetDescription("1 shows the selected objects' health bars");
  e[5].InitIntVariable("ShowStockBars", ShowStockBars).SetRange(0, 1)
      .SetDescription("1 shows the selected objects' stock bars");
  e[6].InitIntVariable("ShowSelectionSwitch3", ShowSelectionSwitch3).SetRange(0, 1)
      .SetDescription("the selection markers' third switch, kept for settings files");
  e[7].InitIntVariable("ShowAmmoAndTypeIcons", ShowAmmoAndTypeIcons).SetRange(0, 1)
      .SetDescription("1 shows the selected objects' ammunition and type icons");
  e[8].InitIntVariable("ShowCrewPips", ShowCrewPips).SetRange(0, 1)
      .SetDescription("1 shows the selected objects' crew pips");
  e[9].InitIntVariable("ShowExperience", ShowExperience).SetRange(0, 1)
      .SetDescription("1 shows the selected objects' experience");
  e[10].InitIntVariable("ShowHitMarkers", ShowHitMarkers).SetRange(0, 1)
      .SetDescription("1 marks the objects that were hit");
  e[11].InitIntVariable("HitMarkerTicks", HitMarkerTicks).SetRange(-1, 1000)
      .SetDescription("the ticks a hit marker stays, -1 to 1000");
  e[12].InitIntVariable("ShowServiceMarkers", ShowServiceMarkers).SetRange(0, 1)
      .SetDescription("1 marks the objects being serviced");
  e[13].InitIntVariable("ServiceMarkerTicks", ServiceMarkerTicks).SetRange(-1, 1000)
      .SetDescription("the ticks a service marker stays, -1 to 1000");
  e[14].InitIntVariable("PickObjects", PickObjects).SetRange(0, 1)
      .SetDescription("1 picks the object under the cursor while drawing");
  e[15].InitIntVariable("TextureStressCount", TextureStressCount).SetRange(0, 100)
      .SetDescription("textures made, bound and released every frame, 0 to 100");
  e[16].InitIntVariable("ShowEngineStatistics", ShowEngineStatistics)
      .SetDescription("shows the renderer's statistics of the frame");
  e[17].InitIntVariable("MeshShadows", MeshShadows).SetRange(0, 1)
      .SetDescription("1 draws the meshes' shadows");
  e[18].InitIntVariable("SoftwareCursor", SoftwareCursor).SetRange(0, 1)
      .SetDescription("1 draws the cursor into the frame");
  e[19].InitIntVariable("CursorMagnifier", CursorMagnifier).SetRange(0, 4)
      .SetDescription("0 off, else how many times the cursor is enlarged, 1 to 4");
  e[20].InitFloatVariable("RaisedShadowHeight", RaisedShadowHeight).SetRange(0.0f, 1.0f)
      .SetDescription("the height a raised object's shadow is drawn at, 0 to 1");
  e[21].InitIntVariable("MeshSpots", MeshSpots).SetRange(0, 1)
      .SetDescription("1 draws the meshes' light spots");
  e[22].InitIntVariable("CursorOverride", CursorOverride).SetRange(-1, 100)
      .SetDescription("-1 none, else the code of the cursor drawn always");
  e[23].InitIntVariable("TintViews", TintViews).SetRange(0, 1)
      .SetDescription("1 tints the game views");
  e[24].InitCommand("ReloadStatusMeshes", ReloadStatusMeshes)
      .SetDescription("loads the status meshes anew");
  e[25].InitIntVariable("ForcedObjectDirection", ForcedObjectDirection).SetRange(-1, 255)
      .SetDescription("-1 none, else the direction every object is drawn in");
  e[26].InitIntVariable("DialogFrameMode", DialogFrameMode).SetRange(0, 1)
      .SetDescription("1 draws only the dialogs over the last frame");
  e[27].InitIntVariable("ShowShadowAreas", ShowShadowAreas).SetRange(0, 1)
      .SetDescription("1 shows the shadows' areas");
  e[28].InitIntVariable("ShowTransparentObjects", ShowTransparentObjects).SetRange(0, 1)
      .SetDescription("1 draws the transparent objects");
  e[29].InitIntVariable("SortTransparentObjects", SortTransparentObjects).SetRange(0, 1)
      .SetDescription("1 sorts the transparent objects by distance");
  e[30].InitIntVariable("TwoPassTransparency", TwoPassTransparency).SetRange(0, 1)
      .SetDescription("1 draws the transparent objects in two passes");
  e[31].InitIntVariable("GroundShadows", GroundShadows).SetRange(0, 1)
      .SetDescription("1 draws the shadows on the ground");
  e[32].InitIntVariable("ScreenShadows", ScreenShadows).SetRange(0, 1)
      .SetDescription("1 draws the shadows in screen space");
  e[33].InitIntVariable("ShowBannerTexture", ShowBannerTexture).SetRange(0, 1)
      .SetDescription("1 shows the players' banner texture");
  e[34].InitIntVariable("ShowTexelTest", ShowTexelTest).SetRange(0, 1)
      .SetDescription("1 draws the texel test pattern");
  e[35].InitIntVariable("ShowSideColorTexture", ShowSideColorTexture).SetRange(0, 1)
      .SetDescription("1 binds the side colour texture on the objects");
  e[36].InitIntVariable("CursorSize", CursorSize).SetRange(0, 256)
      .SetDescription("the cursor's size in pixels; 0 from the screen width");
  e[37].InitStringCommand("ShowTexture", ShowTexture)
      .SetDescription("draws the named texture over the frame");
  e[38].InitFloatVariable("DetailNearDistanceSq", DetailNearDistanceSq)
      .SetDescription("the squared distance beyond which objects take their middle detail");
  e[39].InitFloatVariable("DetailFarDistanceSq", DetailFarDistanceSq)
      .SetDescription("the squared distance beyond which objects take their lowest detail");
  e[40].InitStringFunction("LoadEnvironmentLights", LoadLightsCommand)
      .SetDescription("loads the named light set");
  e[41].InitFunction("ReloadLevelEnvironment", ReloadEnvironmentCommand)
      .SetDescription("reads the level's environment anew");
  return RegisterConsoleEntries(e, kEngineCoreConsoleEntryCount);
}
