// The mini-map window: the sliding dialog at the bottom left that holds the map picture and,
// below it, up to five buttons: zoom in, zoom out, terrain, units by side and units by type.
// The display modes live in the shown world's map flags (the terrain shared by every world,
// sides and types each world's own); a button always shows the mode in force. Main thread.
#pragma once

#include "platform/types.h"
#include "ui/ui_element.h"

enum MiniMapControl : i32 {
  kMiniMapZoomIn = 8485,
  kMiniMapZoomOut = 8486,
  kMiniMapTerrain = 8487,
  kMiniMapSides = 8488,
  kMiniMapTypes = 8489,
  kMiniMapButtonRow = 8490,
};

// What the window answers to IsFromTemplate: scripts address its buttons by this name.
inline constexpr char kMiniMapWindowName[] = "MiniMap";

// Ends an old window and builds MiniMapWindow for the state word (none under mask bit 21
// outside the editor); 1.
i32 CreateMiniMapWindow();
// Ends MiniMapWindow, its picture and buttons, and the map's hold on them: as the skins they are
// made of go, so nothing the game does later (a new viewer, a world switched to) reaches them.
// The next build of the game windows makes them anew.
void EndMiniMapWindow();
// A button press (8485..8489), also from the commands 211-215 and the map's own input.
void ApplyMiniMapMode(i32 id);
// The mode buttons follow the shown world; all also renews the zoom buttons' tooltips.
void RefreshMiniMapButtons(i32 all);


// The three modes of a flags word and their cycles.
enum MiniMapTerrainMode : i32 { kTerrainAltitudes, kTerrainRendered, kTerrainFlat };
enum MiniMapSideMode : i32 { kSidesAll, kSidesOurs, kSidesEnemy };
enum MiniMapTypeMode : i32 { kTypesAll, kTypesBuildings, kTypesUnits };
i32 MiniMapTerrainModeOf(u32 flags);
i32 MiniMapSideModeOf(u32 flags);
i32 MiniMapTypeModeOf(u32 flags);
// The flags after one press of the button.
u32 NextMiniMapFlags(i32 id, u32 flags);
