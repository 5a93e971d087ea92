// The view's pixel mapping, the cursor pixel and the triangle test of the cursor picking.
#include "terrain/view_pixels.h"

#include "mesh/camera.h"
#include "render/render_engine.h"
#include "ui/input_system.h"

CViewPixels CurrentViewPixels() {
  float width = float(CurrentView.right - CurrentView.left);
  float height = float(CurrentView.bottom - CurrentView.top);
  float top = float(CurrentView.top);
  if (width <= 0.0f || height <= 0.0f) {
    width = GetScreenWidth();
    height = GetScreenHeight();
    top = 0.0f;
  }
  return {width / 2.0f, CurrentView.centreX, height / 2.0f, top};
}

CScreenPixel CursorPixel() { return {float(MouseX8 / 8), float(MouseY8 / 8)}; }

i32 PointInTriangle2D(const float* a, const float* b, const float* c, const float* p, i32 winding) {
  const float area = (c[1] - b[1]) * (b[0] - a[0]) - (b[1] - a[1]) * (c[0] - b[0]);
  const float e1 = (b[1] - a[1]) * (a[0] - p[0]) - (a[1] - p[1]) * (b[0] - a[0]);
  const float e2 = (c[1] - b[1]) * (b[0] - p[0]) - (b[1] - p[1]) * (c[0] - b[0]);
  const float e3 = (a[1] - c[1]) * (c[0] - p[0]) - (c[1] - p[1]) * (a[0] - c[0]);
  if (winding == 0) return area > 0.0f && e1 >= 0.0f && e2 >= 0.0f && e3 >= 0.0f ? 1 : 0;
  return area < 0.0f && e1 <= 0.0f && e2 <= 0.0f && e3 <= 0.0f ? 1 : 0;
}
