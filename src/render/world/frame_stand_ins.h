// The passes the frame calls whose own modules are still to come: the effect layers, the two
// shadow passes, the selection markers, the engine statistics, the terrain's cell markers and
// its rain and snow. Each draws nothing yet. Main thread only.
#pragma once

#include "platform/types.h"

class CGeneric;

// Effect layers first..last - 1 of the view's lists.
void DrawEffectLayers(i32 first, i32 last);
void DrawGroundShadows();
void DrawScreenShadows();
void DrawSelectionMarkers(CGeneric* picked);
void UpdateEngineStatistics();
void DrawCellMarkers();
void DrawRainDrops();
void DrawSnowflakes();
