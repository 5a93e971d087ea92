// Light sets: the colours and positions of the interface's screen lights from a ".ild" file.
// Kinds 0 and 1 give a colour and a position (x, y, radius) per slot, kind 2 a colour; slot 0
// of each reaches the screen lights (render/screen_drawing.h), entries 0, 1 and 2.
#pragma once

#include "platform/types.h"

class CStream;
class CTextLines;

inline constexpr i32 kLightSetSlots = 8;

struct CLightSetTables {
  float colors[3][kLightSetSlots][3] = {};     // by kind
  float positions[2][kLightSetSlots][3] = {};  // kinds 0 and 1
};
extern CLightSetTables lightSetTables;

// Black lights 0 and 1 at (0, 0, 0) and a white light 2 without a file (or a broken one);
// entries 3, and the position of 2, are left alone. 1.
i32 LoadEnvironmentLights(const char* fileName);
// One block of eight slot lines after a "Light" line; 1 when complete and closed by "}".
i32 ParseColorBlock(CTextLines& lines, const char* key, float (&colors)[kLightSetSlots][3]);
i32 ParseColorAndPosBlock(CTextLines& lines, const char* key, float (&colors)[kLightSetSlots][3],
                          float (&positions)[kLightSetSlots][3]);
