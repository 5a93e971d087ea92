// The passes the frame calls whose own modules are still to come: the effect layers, the two
// shadow passes, the engine statistics and the terrain's rain and snow. Each draws nothing
// yet. Main thread only.
#pragma once

#include "platform/types.h"

// Effect layers first..last - 1 of the view's lists.
void DrawEffectLayers(i32 first, i32 last);
void DrawGroundShadows();
void DrawScreenShadows();
void UpdateEngineStatistics();
void DrawRainDrops();
void DrawSnowflakes();
