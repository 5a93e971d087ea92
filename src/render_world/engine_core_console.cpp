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
  e[0].InitFunction("ShowLogos", ShowLogos);
  e[1].InitStringFunction("ShowTextureRect", ShowTextureRect);
  e[2].InitIntVariable("FastDayCycle", FastDayCycle).SetRange(0, 1);
  e[3].InitIntVariable("DrawSilhouetteShadows", DrawSilhouetteShadows).SetRange(0, 1);
  e[4].InitIntVariable("ShowHealthBars", ShowHealthBars).SetRange(0, 1);
  e[5].InitIntVariable("ShowStockBars", ShowStockBars).SetRange(0, 1);
  e[6].InitIntVariable("ShowSelectionSwitch3", ShowSelectionSwitch3).SetRange(0, 1);
  e[7].InitIntVariable("ShowAmmoAndTypeIcons", ShowAmmoAndTypeIcons).SetRange(0, 1);
  e[8].InitIntVariable("ShowCrewPips", ShowCrewPips).SetRange(0, 1);
  e[9].InitIntVariable("ShowExperience", ShowExperience).SetRange(0, 1);
  e[10].InitIntVariable("ShowHitMarkers", ShowHitMarkers).SetRange(0, 1);
  e[11].InitIntVariable("HitMarkerTicks", HitMarkerTicks).SetRange(-1, 1000);
  e[12].InitIntVariable("ShowServiceMarkers", ShowServiceMarkers).SetRange(0, 1);
  e[13].InitIntVariable("ServiceMarkerTicks", ServiceMarkerTicks).SetRange(-1, 1000);
  e[14].InitIntVariable("PickObjects", PickObjects).SetRange(0, 1);
  e[15].InitIntVariable("TextureStressCount", TextureStressCount).SetRange(0, 100);
  e[16].InitIntVariable("ShowEngineStatistics", ShowEngineStatistics);
  e[17].InitIntVariable("MeshShadows", MeshShadows).SetRange(0, 1);
  e[18].InitIntVariable("SoftwareCursor", SoftwareCursor).SetRange(0, 1);
  e[19].InitIntVariable("CursorMagnifier", CursorMagnifier).SetRange(0, 4);
  e[20].InitFloatVariable("RaisedShadowHeight", RaisedShadowHeight).SetRange(0.0f, 1.0f);
  e[21].InitIntVariable("MeshSpots", MeshSpots).SetRange(0, 1);
  e[22].InitIntVariable("CursorOverride", CursorOverride).SetRange(-1, 100);
  e[23].InitIntVariable("TintViews", TintViews).SetRange(0, 1);
  e[24].InitCommand("ReloadStatusMeshes", ReloadStatusMeshes);
  e[25].InitIntVariable("ForcedObjectDirection", ForcedObjectDirection).SetRange(-1, 255);
  e[26].InitIntVariable("DialogFrameMode", DialogFrameMode).SetRange(0, 1);
  e[27].InitIntVariable("ShowShadowAreas", ShowShadowAreas).SetRange(0, 1);
  e[28].InitIntVariable("ShowTransparentObjects", ShowTransparentObjects).SetRange(0, 1);
  e[29].InitIntVariable("SortTransparentObjects", SortTransparentObjects).SetRange(0, 1);
  e[30].InitIntVariable("TwoPassTransparency", TwoPassTransparency).SetRange(0, 1);
  e[31].InitIntVariable("GroundShadows", GroundShadows).SetRange(0, 1);
  e[32].InitIntVariable("ScreenShadows", ScreenShadows).SetRange(0, 1);
  e[33].InitIntVariable("ShowBannerTexture", ShowBannerTexture).SetRange(0, 1);
  e[34].InitIntVariable("ShowTexelTest", ShowTexelTest).SetRange(0, 1);
  e[35].InitIntVariable("ShowSideColorTexture", ShowSideColorTexture).SetRange(0, 1);
  e[36].InitIntVariable("CursorSize", CursorSize).SetRange(0, 256);
  e[37].InitStringCommand("ShowTexture", ShowTexture);
  e[38].InitFloatVariable("DetailNearDistanceSq", DetailNearDistanceSq);
  e[39].InitFloatVariable("DetailFarDistanceSq", DetailFarDistanceSq);
  e[40].InitStringFunction("LoadEnvironmentLights", LoadLightsCommand);
  e[41].InitFunction("ReloadLevelEnvironment", ReloadEnvironmentCommand);
  return RegisterConsoleEntries(e, kEngineCoreConsoleEntryCount);
}
