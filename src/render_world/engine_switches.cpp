// The frame's console switches and their start values.
#include "render_world/engine_switches.h"

// Defines the plain globals that steer the frame's passes, markers and debug views, each with its
// value at program start. The reset below writes only the selection, pick and silhouette values
// again; the rest keep whatever was set last.
i32 DrawSilhouetteShadows = 1;
i32 ShowHealthBars = 1;
i32 ShowStockBars = 1;
i32 ShowSelectionSwitch3 = 0;
i32 ShowAmmoAndTypeIcons = 1;
i32 ShowCrewPips = 1;
i32 ShowExperience = 1;
i32 ShowHitMarkers = 1;
i32 HitMarkerTicks = 60;
i32 ShowServiceMarkers = 1;
i32 ServiceMarkerTicks = 20;
i32 DynamicSelection = 1;
i32 ShowEnemySelection = 0;
i32 PickObjects = 1;
i32 TextureStressCount = 0;
i32 ShowEngineStatistics = 0;
i32 MeshShadows = 1;
i32 SoftwareCursor = 1;
i32 CursorMagnifier = 0;
float RaisedShadowHeight = 0.25f;
i32 MeshSpots = 1;
i32 CursorOverride = -1;
i32 TintViews = 0;
i32 ForcedObjectDirection = -1;
i32 DialogFrameMode = 0;
i32 ShowShadowAreas = 0;
i32 ShowTransparentObjects = 1;
i32 SortTransparentObjects = 1;
i32 TwoPassTransparency = 0;
i32 GroundShadows = 1;
i32 ScreenShadows = 1;
i32 ShowBannerTexture = 0;
i32 ShowTexelTest = 0;
i32 ShowSideColorTexture = 0;
i32 CursorSize = 0;
u32 SideColorFlags[2] = {0, 0};
float DetailNearDistanceSq = 400.0f;
float DetailFarDistanceSq = 625.0f;

// The twelve values repeat the initialisers above, so a changed start value has to be changed in
// both places. MeshShadows and DynamicSelection, for example, are not touched here.
void ResetEngineStartSwitches() {
  ShowHealthBars = 1;
  ShowStockBars = 1;
  ShowSelectionSwitch3 = 0;
  ShowAmmoAndTypeIcons = 1;
  ShowExperience = 1;
  ShowHitMarkers = 1;
  ShowCrewPips = 1;
  ShowServiceMarkers = 1;
  HitMarkerTicks = 60;
  ServiceMarkerTicks = 20;
  DrawSilhouetteShadows = 1;
  PickObjects = 1;
}
