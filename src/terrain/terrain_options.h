// The terrain renderer's options that have no module of their own yet: the fog mode by the
// options' numbering, the tunnels' ambient light and the draw-distance pair.
#pragma once

#include "platform/types.h"

// 1 or 2 (the fog detail); 2 falls back to 1 on a device without vertex fog.
void SetFogMode(i32 mode);
extern float TunnelAmbientLight[3];  // red, green, blue
extern float TerrainDrawDistance[2];  // 50 and 130 at start
