// The cursor pixel and the triangle test of the cursor picking.
#include "terrain/view_pixels.h"

#include "ui/input_system.h"

// Turns the pointer position into a pixel by an integer division by 8, and tests a point against a
// triangle by the signs of edge products.
CScreenPixel CursorPixel() { return {float(InputCursorPos.x / 8), float(InputCursorPos.y / 8)}; }

i32 PointInTriangle2D(const float* a, const float* b, const float* c, const float* p, i32 winding) {
  // The corners (0,0), (1,0), (1,1) give 1 * 1 - 0 * 0 = 1, a positive turn.
  const float area = (c[1] - b[1]) * (b[0] - a[0]) - (b[1] - a[1]) * (c[0] - b[0]);
  const float e1 = (b[1] - a[1]) * (a[0] - p[0]) - (a[1] - p[1]) * (b[0] - a[0]);
  const float e2 = (c[1] - b[1]) * (b[0] - p[0]) - (b[1] - p[1]) * (c[0] - b[0]);
  const float e3 = (a[1] - c[1]) * (c[0] - p[0]) - (c[1] - p[1]) * (a[0] - c[0]);
  if (winding == 0) return area > 0.0f && e1 >= 0.0f && e2 >= 0.0f && e3 >= 0.0f ? 1 : 0;
  return area < 0.0f && e1 <= 0.0f && e2 <= 0.0f && e3 <= 0.0f ? 1 : 0;
}
