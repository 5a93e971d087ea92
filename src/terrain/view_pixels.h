// Screen geometry of the cursor tests: the cursor's pixel and the point-in-triangle test.
#pragma once

#include "platform/types.h"

struct CScreenPixel {
  float x = 0.0f;
  float y = 0.0f;
};

// The input system's pointer in whole pixels.
CScreenPixel CursorPixel();

// a, b, c, p point to x then y. Winding 0: 1 when the triangle turns positively (clockwise
// on a screen whose y runs down) and holds p; other windings the reverse. Edges count as
// inside; a degenerate triangle holds nothing.
i32 PointInTriangle2D(const float* a, const float* b, const float* c, const float* p, i32 winding);
