// How the terrain renderer colours the ground: 0, 1 or 2. Game starts turn mode 0 into 1.
#pragma once

#include "platform/types.h"

inline constexpr i32 kTerrainDisplayModes = 3;

extern i32 terrainDisplayMode;
