// The switches and counters of the frame and its passes that the console shows, with their
// start values. Main thread only.
#pragma once

#include "platform/types.h"

extern i32 DrawSilhouetteShadows;
// The selection markers' switches, in the order of the option "SetSelections"; the third has
// no reader.
extern i32 ShowHealthBars;
extern i32 ShowStockBars;
extern i32 ShowSelectionSwitch3;
extern i32 ShowAmmoAndTypeIcons;
extern i32 ShowCrewPips;
extern i32 ShowExperience;
extern i32 ShowHitMarkers;
extern i32 HitMarkerTicks;      // -1..1000
extern i32 ShowServiceMarkers;
extern i32 ServiceMarkerTicks;  // -1..1000
// Options: the hovered object gets its translucent frame; enemies show their frames.
extern i32 DynamicSelection;
extern i32 ShowEnemySelection;
extern i32 PickObjects;
extern i32 TextureStressCount;  // textures made, bound and released per frame
extern i32 ShowEngineStatistics;
extern i32 MeshShadows;
extern i32 SoftwareCursor;
extern i32 CursorMagnifier;     // 0 off, else the enlargement 1..4
extern float RaisedShadowHeight;
extern i32 MeshSpots;
extern i32 CursorOverride;      // -1 none, else the cursor code drawn
extern i32 TintViews;
extern i32 ForcedObjectDirection;  // -1 none
extern i32 DialogFrameMode;
extern i32 ShowShadowAreas;
extern i32 ShowTransparentObjects;
extern i32 SortTransparentObjects;
extern i32 TwoPassTransparency;
extern i32 GroundShadows;
extern i32 ScreenShadows;
extern i32 ShowBannerTexture;
extern i32 ShowTexelTest;
extern i32 ShowSideColorTexture;
extern i32 CursorSize;          // 0: from the screen width
// The flags of the two side-colour objects; bit 6 (0x40) is the option "ShinningSideColor".
extern u32 SideColorFlags[2];
// The detail distance pair that the details level sets.
extern float DetailNearDistanceSq;
extern float DetailFarDistanceSq;

// The values the engine start gives the selection, pick and shadow switches.
void ResetEngineStartSwitches();
